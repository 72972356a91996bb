#include "TWinViewerChain.h"

#include "TWinSystemError.h"

THandle TWinViewerChain::Join(HWND window)
{
    SetLastError(0);
    const HWND next = SetClipboardViewer(window);
    // Null is also the answer for an empty chain, and Wine leaves older error codes behind:
    // the head of the chain tells whether the window joined.
    if (next == nullptr && GetClipboardViewer() != window)
        throw TWinSystemError::Last();
    return reinterpret_cast<THandle>(next);
}

void TWinViewerChain::Leave(HWND window, THandle next)
{
    ChangeClipboardChain(window, reinterpret_cast<HWND>(next));
}

void TWinViewerChain::SendMessage(THandle window, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam)
{
    if (window == 0)
        return;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(reinterpret_cast<HWND>(window), message, wParam, lParam,
                        SMTO_NORMAL | SMTO_ABORTIFHUNG, KSendTimeoutMs, &result);
}
