#pragma once

#include <cstdint>

using THandle = std::uintptr_t;

// Port: delivery of clipboard-chain messages to another window (none exists on X11).
class IViewerChain
{
public:
    virtual ~IViewerChain() = default;
    // Sends a message to a window and returns once it has been handled; 0 reaches nobody.
    virtual void SendMessage(THandle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
};
