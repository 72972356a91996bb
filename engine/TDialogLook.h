#pragma once

#include "TLanguage.h"

// What both front ends' dialogs share of their look: the font they ask for, and how a
// control's width follows its text.
struct TDialogLook
{
    static constexpr const char* KFontFace = "ＭＳ Ｐゴシック";

    // Where a dialog's font comes from; its pixel height is the same either way.
    enum class TFontSource
    {
        // KFontFace by its own name where the system has it: the fixed layout is made for it.
        JapaneseGothic,
        // The system's own UI font: what a reader of another language expects, and a Japanese
        // font would draw the backslash of a Windows path as a yen sign.
        SystemUi
    };

    static constexpr TFontSource FontSource(TLanguage language)
    {
        return language == TLanguage::Japanese ? TFontSource::JapaneseGothic
                                               : TFontSource::SystemUi;
    }

    // The dialogs' places are made for the Japanese texts, and in Japanese they stay exactly
    // as they are. In another language a control whose text needs more than its place grows
    // to the right to the width the text needs; nothing else moves.
    static constexpr int ControlWidth(TLanguage language, int placed, int needed)
    {
        return language == TLanguage::Japanese || needed <= placed ? placed : needed;
    }

    // A control beside one that grew that way keeps clear of it: in another language it moves
    // right to the grown one's new right edge, keeping its width; in Japanese it stays.
    static constexpr int ControlLeft(TLanguage language, int placed, int clearOf)
    {
        return language == TLanguage::Japanese || clearOf <= placed ? placed : clearOf;
    }
};
