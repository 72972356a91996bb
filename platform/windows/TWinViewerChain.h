#pragma once

// The system's headers first: <windows.h> names SendMessage a macro for SendMessageW, which
// would rename the port's method in some files and not in others.
#include <windows.h>
#undef SendMessage

#include "IViewerChain.h"

// The clipboard viewer chain, for the hidden main window. The engine keeps the next viewer
// (TKaptorEngine::FNextViewer) and decides what is passed on; this carries out the calls. The
// window procedure routes:
//
//     create:            FNextViewer = chain.Join(hwnd)   // WM_DRAWCLIPBOARD arrives inside
//     WM_DRAWCLIPBOARD:  engine.ClipboardChanged(clipboard.Read(engine.ClipboardNeeds()))
//     WM_CHANGECBCHAIN:  engine.WMChangeCBChain(wParam, lParam)
//     WM_DESTROY:        chain.Leave(hwnd, engine.NextViewer())
class TWinViewerChain : public IViewerChain
{
public:
    // A viewer that has not answered for this long is passed over: one hung program further down
    // the chain must not hang the tool with it.
    static constexpr UINT KSendTimeoutMs = 5000;

    // Puts window at the head of the chain and returns the viewer that was there (0: none).
    // Throws the system error when the system refuses.
    THandle Join(HWND window);
    // Takes window out of the chain, joining its neighbours (next: the engine's next viewer).
    void Leave(HWND window, THandle next);

    // SendMessage, bounded by KSendTimeoutMs for a viewer that hangs; 0 reaches nobody.
    void SendMessage(THandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override;
};
