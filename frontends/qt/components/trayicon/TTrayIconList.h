#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TTrayIcon;

// The registry of live tray icons: entries in creation order, never sorted, each the
// instance's ID as decimal text with the instance. Lookups compare the text exactly.
class TTrayIconList
{
public:
    int Count() const { return static_cast<int>(FEntries.size()); }
    // The key of the last entry; the list must not be empty.
    const std::string& LastKey() const { return FEntries.back().first; }
    void Append(std::string key, TTrayIcon* instance);
    // Removes the first entry with this key, when there is one.
    void Remove(std::string_view key);
    // The instance of the first entry with this key, or nullptr.
    TTrayIcon* Find(std::string_view key) const;

private:
    std::vector<std::pair<std::string, TTrayIcon*>> FEntries;
};

// The process's one registry, created empty at first use and freed at program end.
TTrayIconList& TrayIconList();
