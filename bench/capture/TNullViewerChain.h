#pragma once

#include "IViewerChain.h"

// X11 has no clipboard viewer chain: nothing to pass a message to.
class TNullViewerChain : public IViewerChain
{
public:
    void SendMessage(THandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};
