/*
 * Tables pin how TDialogLook treats the two languages tested here. Japanese keeps its gothic font
 * source and the placed geometry, while English takes the system's UI font, widens a control to
 * fit its text and moves it right until it clears a neighbour.
 */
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
    // English takes the larger of placed and needed, so 41 against 47 gives 47 and 75 against 30
    // stays 75. Japanese keeps 160 even where the text needs 168.
    for (const auto& [language, placed, needed, width] : rows)
        EXPECT_EQ(TDialogLook::ControlWidth(language, placed, needed), width)
            << (language == L::Japanese ? "ja " : "en ") << placed << " " << needed;
}

TEST(DialogLook, OnlyAnotherLanguageMovesAControlClearOfAGrownNeighbour)
{
    using L = TLanguage;
    // language, placed left, the neighbour's right edge, left
    const std::tuple<L, int, int, int> rows[] = {
        {L::English, 210, 212, 212},  {L::English, 210, 210, 210},  {L::English, 210, 188, 210},
        {L::Japanese, 210, 212, 210}, {L::Japanese, 210, 188, 210},
    };
    // Touching counts as clear: 210 against 210 stays, 212 pushes the English control to 212, and
    // 188 does not pull it left.
    for (const auto& [language, placed, clearOf, left] : rows)
        EXPECT_EQ(TDialogLook::ControlLeft(language, placed, clearOf), left)
            << (language == L::Japanese ? "ja " : "en ") << placed << " " << clearOf;
}

} // namespace
