#pragma once

#include "TLanguage.h"

// What both front ends' dialogs share of their look: the font they ask for by its own name,
// where the system has it, and how a control's width follows its text.
struct TDialogLook
{
    static constexpr const char* KFontFace = "ＭＳ Ｐゴシック";

    // The dialogs' places are made for the Japanese texts, and in Japanese they stay exactly
    // as they are. In another language a control whose text needs more than its place grows
    // to the right to the width the text needs; nothing else moves.
    static constexpr int ControlWidth(TLanguage language, int placed, int needed)
    {
        return language == TLanguage::Japanese || needed <= placed ? placed : needed;
    }
};
