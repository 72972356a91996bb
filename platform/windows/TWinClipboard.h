#pragma once

#include "IClipboard.h"
#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"

#include <memory>
#include <windows.h>

// The Windows clipboard of one window (the hidden main window): read once per WM_DRAWCLIPBOARD
// as the engine's needs say (the rules are TWinClipboardRules'), and written with a capture as
// CF_DIB, which the system also offers as CF_BITMAP.
class TWinClipboard : public IClipboard
{
public:
    explicit TWinClipboard(HWND window) : FWindow(window) {}

    // What the clipboard holds now; the kinds not needed read as absent. A clipboard that stays
    // open in another program reads as CannotOpen for what was needed.
    TClipboardSnapshot Read(const TClipboardNeeds& needs);
    // Throws the system error when the clipboard cannot be had or the data not given to it.
    void WritePicture(std::shared_ptr<const TPicture> picture) override;

    // The picture as a packed DIB (BITMAPINFOHEADER and bottom-up rows): 32 bits with 0 in the
    // fourth byte for a Bgrx32 picture, 24 bits for every other.
    static std::string PackedDib(const TPicture& picture);

private:
    HWND FWindow;
};
