/*
 * Stores the four arguments of each message in order and, when a log is set, adds the call there
 * too.
 */
#pragma once

#include "IViewerChain.h"
#include "TFakeCallLog.h"

#include <cstdint>
#include <vector>

// Records every chain message sent on.
class TFakeViewerChain : public IViewerChain
{
public:
    struct TSent
    {
        THandle Window;
        std::uint32_t Message;
        std::uintptr_t WParam;
        std::intptr_t LParam;
        // Compares all four fields, so a test can match a whole message at once.
        bool operator==(const TSent&) const = default;
    };

    void SendMessage(THandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override
    {
        FSent.push_back({window, message, wParam, lParam});
        if (FLog)
            FLog->Add("SendMessage");
    }

    std::vector<TSent> FSent;
    TFakeCallLog* FLog = nullptr;
};
