#pragma once

#include "IViewerChain.h"

// X11 has no clipboard viewer chain: every client hears of a change by itself, so there is
// never a next viewer to pass a message on to.
class TNoViewerChain : public IViewerChain
{
public:
    void SendMessage(THandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};
