#pragma once

#include <QFont>

// The dialogs' font at a pixel size, as TDialogLook chooses it for the UI's language. Japanese:
// a proportional Gothic, "ＭＳ Ｐゴシック" where it is installed, else Noto Sans CJK JP, else
// IPAPGothic (both come with the project's packages). Otherwise the system's general font.
class TDialogFont
{
public:
    static QFont Make(int pixelSize);
    // The family Make picks on this machine.
    static QString Family();
};
