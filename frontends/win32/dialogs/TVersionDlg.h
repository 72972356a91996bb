#pragma once

#include <memory>
#include <windows.h>

class TURLLabel;

// The about dialog "Kaptorのバージョン情報" on Windows: 298 × 226 client pixels, centred, with
// its labels, the two icons, a groove, the home-page and mail links, and OK (Enter). The close
// box closes it; Escape does not, as there is no cancel button.
class TVersionDlg
{
public:
    enum TId : int
    {
        IdLabel3 = 1100,
        IdImage1,
        IdLabel1,
        IdImage2,
        IdLabel2,
        IdLabel4,
        IdPanel1,
        IdLabel5,
        IdURLLabel1,
        IdLabel6,
        IdURLLabel2,
    };

    // The tray menu's MenuItemVersionClick: shows the dialog modally over owner.
    static void Run(HWND owner);

private:
    TVersionDlg() = default;
    ~TVersionDlg();
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void InitDialog(HWND dialog);

    HWND FDialog = nullptr;
    HFONT FFont = nullptr;
    HFONT FLargeFont = nullptr;
    std::unique_ptr<TURLLabel> URLLabel1;
    std::unique_ptr<TURLLabel> URLLabel2;
};
