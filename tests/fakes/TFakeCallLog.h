#pragma once

#include <string>
#include <vector>

// One list of the calls made to several fakes, in the order they happened, so a test can check
// the order across ports ("Grab", "WritePicture", "Play:...").
class TFakeCallLog
{
public:
    void Add(std::string call) { FCalls.push_back(std::move(call)); }
    const std::vector<std::string>& Calls() const { return FCalls; }
    void Clear() { FCalls.clear(); }

private:
    std::vector<std::string> FCalls;
};
