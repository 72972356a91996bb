#pragma once

#include <QFont>

// The dialogs' font: a Japanese proportional Gothic at a pixel size. "ＭＳ Ｐゴシック" where it is
// installed, else Noto Sans CJK JP, else IPAPGothic (both come with the project's packages).
class TDialogFont
{
public:
    static QFont Make(int pixelSize);
    // The family Make picks on this machine.
    static QString Family();
};
