#pragma once

#include <string>
#include <windows.h>

// A text label that opens its own caption (a web address, a mailto: address, a file) with the
// shell when it is pressed with any button, if Executable is on. While HotTrack is on it shows
// HotColor under the pointer and PushedColor while pressed, and the colour it had before when
// the pointer leaves or the button is released outside. The cursor over it is the program's
// "HANDPOINT" cursor resource, else the system's hand. Knows nothing of Kaptor.
class TURLLabel
{
public:
    static constexpr COLORREF clAqua = RGB(0, 255, 255);
    static constexpr COLORREF clRed = RGB(255, 0, 0);

    // A child window of parent at the place, in parent's client pixels.
    TURLLabel(HWND parent, int id, const RECT& place, const std::wstring& caption, HFONT font,
              COLORREF color);
    ~TURLLabel();
    TURLLabel(const TURLLabel&) = delete;
    TURLLabel& operator=(const TURLLabel&) = delete;

    HWND Handle() const { return FWindow; }
    COLORREF FontColor() const { return FColor; }
    void SetHotTrack(bool hotTrack);
    void SetHotColor(COLORREF color);
    void SetPushedColor(COLORREF color);

    bool Executable = false;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void SetColor(COLORREF color);
    void Paint();

    HWND FWindow = nullptr;
    std::wstring FCaption;
    HFONT FFont;
    HCURSOR FCursor;
    COLORREF FColor;
    bool FHotTrack = true;
    COLORREF FRememberedColor = RGB(0, 0, 0);
    COLORREF FHotColor = clAqua;
    COLORREF FPushedColor = clRed;
    bool FInside = false;
};
