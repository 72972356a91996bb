/*
 * Keeps the live tray icons in a plain vector of key and pointer pairs, searched from the front.
 */
#include "TTrayIconList.h"

#include <algorithm>

void TTrayIconList::Append(std::string key, TTrayIcon* instance)
{
    // Duplicates are not looked for: a second entry with the same key stays hidden behind the
    // first until that one is removed.
    FEntries.emplace_back(std::move(key), instance);
}

void TTrayIconList::Remove(std::string_view key)
{
    const auto it = std::find_if(FEntries.begin(), FEntries.end(),
                                 [key](const auto& entry) { return entry.first == key; });
    if (it != FEntries.end()) {
        FEntries.erase(it);
    }
}

TTrayIcon* TTrayIconList::Find(std::string_view key) const
{
    const auto it = std::find_if(FEntries.begin(), FEntries.end(),
                                 [key](const auto& entry) { return entry.first == key; });
    return it == FEntries.end() ? nullptr : it->second;
}

TTrayIconList& TrayIconList()
{
    static TTrayIconList list;
    return list;
}
