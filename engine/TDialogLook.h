#pragma once

// The font both front ends' dialogs ask for by its own name, where the system has it.
struct TDialogLook
{
    static constexpr const char* KFontFace = "ＭＳ Ｐゴシック";
};
