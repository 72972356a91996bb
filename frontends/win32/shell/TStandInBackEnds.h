#pragma once

#include "IClipboard.h"
#include "ICursor.h"
#include "IWinBackEnds.h"

// The back ends that platform/windows does not offer yet, in their plainest working form:
// the hot key with its atom, the viewer chain joined and left and its messages passed on, a
// clipboard that reads as holding nothing and takes no capture, no cursor in captures.
class TStandInBackEnds : public IWinClipboardWatch,
                         public IWinHotKey,
                         public IViewerChain,
                         public IClipboard,
                         public ICursor
{
public:
    THandle Join(HWND window) override;
    void Leave(HWND window, THandle next) override;
    TClipboardSnapshot Read(const TClipboardNeeds& needs) override;

    void Register(HWND window) override;
    void Unregister(HWND window) override;
    bool IsHotKey(WPARAM id) override;

    void SendMessage(THandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override;
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

    TPoint CursorPos() override;
    bool WindowFromPoint(const TPoint& point) override;
    TInputAttach AttachInput(const TPoint& point) override;
    void DetachInput() override;
    std::optional<TCursorImage> CursorImage() override;
};
