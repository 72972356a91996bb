#pragma once

#include "IActiveWindow.h"

#include <optional>
#include <vector>

// An active window with a frame and a client rectangle, or none at all.
class TFakeActiveWindow : public IActiveWindow
{
public:
    std::optional<TRect> ActiveWindowRect(bool clientAreaOnly) override
    {
        FAsked.push_back(clientAreaOnly);
        if (!FPresent)
            return std::nullopt;
        return clientAreaOnly ? FClient : FFrame;
    }

    bool FPresent = true;
    TRect FFrame{10, 5, 42, 37};
    TRect FClient{12, 15, 40, 35};
    std::vector<bool> FAsked; // clientAreaOnly of every call
};
