#pragma once

#include "IClipboard.h"
#include "IWinBackEnds.h"
#include "TWinClipboard.h"
#include "TWinHotKey.h"
#include "TWinViewerChain.h"

#include <optional>

// platform/windows' clipboard, viewer chain and Print Screen key, met as the main window
// expects them. The clipboard belongs to the main window, which exists only once the engine
// has its ports: it is made when the window joins the chain, before the chain's first
// WM_DRAWCLIPBOARD. The hot key's own window passes each press on to the main window as the
// WM_HOTKEY with the atom, so that a press and a posted WM_HOTKEY take the same way.
class TWinBackEnds : public IWinClipboardWatch, public IWinHotKey, public IClipboard
{
public:
    THandle Join(HWND window) override;
    void Leave(HWND window, THandle next) override;
    TClipboardSnapshot Read(const TClipboardNeeds& needs) override;
    void RenderFormat(UINT format) override;
    void RenderAllFormats() override;
    void ClipboardLost() override;

    void Register(HWND window) override;
    void Unregister(HWND window) override;
    bool IsHotKey(WPARAM id) override;
    std::string Advice() const override { return FHotKey.Advice(); }

    // Throws TKaptorError before the main window has joined the chain.
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

    IViewerChain& ViewerChain() { return FChain; }

private:
    TWinViewerChain FChain;
    std::optional<TWinClipboard> FClipboard;
    TWinHotKey FHotKey;
};
