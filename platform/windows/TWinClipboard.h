#pragma once

#include "IClipboard.h"
#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"

#include <memory>
#include <windows.h>

// The Windows clipboard of one window (the hidden main window): read once per WM_DRAWCLIPBOARD
// as the engine's needs say (the rules are TWinClipboardRules'), and written with a capture as
// CF_DIB, which the system also offers as CF_BITMAP, and as the registered "PNG" that browsers
// and X11 programs under Wine take. The PNG is made only when a program asks for it, so the
// window procedure routes:
//
//     WM_RENDERFORMAT:      clipboard.RenderFormat(wParam)
//     WM_RENDERALLFORMATS:  clipboard.RenderAllFormats()   // the window is going away
//     WM_DESTROYCLIPBOARD:  clipboard.ClipboardLost()
class TWinClipboard : public IClipboard
{
public:
    explicit TWinClipboard(HWND window) : FWindow(window) {}

    // What the clipboard holds now; the kinds not needed read as absent. A clipboard that stays
    // open in another program reads as CannotOpen for what was needed. While our own capture is
    // on it, that picture itself (shared, not read back).
    TClipboardSnapshot Read(const TClipboardNeeds& needs);
    // Throws the system error when the clipboard cannot be had or the data not given to it.
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

    // The picture as a packed DIB (BITMAPINFOHEADER and bottom-up rows): 32 bits with 0 in the
    // fourth byte for a Bgrx32 picture, 24 bits for every other.
    static std::string PackedDib(const TPicture& picture);

    // Gives the clipboard the format of our copy that a program asks for (open already).
    void RenderFormat(UINT format);
    // Gives the clipboard every format not given yet, while our copy is still on it.
    void RenderAllFormats();
    // Another copy replaced ours: the picture is let go.
    void ClipboardLost() { FPicture.reset(); }

private:
    HWND FWindow;
    // The copy on the clipboard while it is ours, for the formats made on request.
    std::shared_ptr<const TPicture> FPicture;
};
