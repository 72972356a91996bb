#include "TDialogLook.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

TEST(DialogLook, JapaneseKeepsItsGothicAndAnotherLanguageHasTheSystemsUiFont)
{
    using L = TLanguage;
    using F = TDialogLook::TFontSource;
    const std::tuple<L, F> rows[] = {
        {L::Japanese, F::JapaneseGothic},
        {L::English, F::SystemUi},
    };
    for (const auto& [language, source] : rows)
        EXPECT_EQ(TDialogLook::FontSource(language), source)
            << (language == L::Japanese ? "ja" : "en");
}

TEST(DialogLook, OnlyAnotherLanguageWidensAControlToItsTextAndNeverNarrowsOne)
{
    using L = TLanguage;
    // language, placed, needed, width
    const std::tuple<L, int, int, int> rows[] = {
        {L::English, 41, 47, 47},  {L::English, 41, 41, 41},  {L::English, 75, 30, 75},
        {L::English, 0, 1, 1},     {L::Japanese, 41, 47, 41}, {L::Japanese, 160, 168, 160},
        {L::Japanese, 75, 30, 75},
    };
    for (const auto& [language, placed, needed, width] : rows)
        EXPECT_EQ(TDialogLook::ControlWidth(language, placed, needed), width)
            << (language == L::Japanese ? "ja " : "en ") << placed << " " << needed;
}

} // namespace
