/*
 * Checks the clipboard reading rules without a real clipboard: a fake source answers from a table
 * of formats, and TRules::Read turns its answers into a snapshot. The table-driven tests build one
 * fake per case, read through it once and compare the snapshot's fields. The fake also logs its
 * fetches in order, so a test sees both what came out and what was asked for. The cases cover the
 * marks of secret content, the choice between bitmap, PNG and text, the cut of the text, and the
 * needs a caller passes.
 */
#include "TWinClipboardRules.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using TRules = TWinClipboardRules;
using TStatus = TRules::TStatus;

// A clipboard of formats with what each fetch answers, recording what was fetched.
struct TFakeOffer
{
    // A format listed here counts as offered whatever its status, so TStatus::Missing means one
    // that is announced but has no data behind it.
    std::map<std::string, std::pair<TStatus, std::string>> Formats;
    bool Decodes = true;
    bool DecodesTooLarge = false;
    std::string Fetched;

    // The functions capture this, so the offer must outlive the source made from it.
    TRules::TSource Source()
    {
        return {
            .Offers = [this](const char* name) { return Formats.count(name) != 0; },
            .Bytes =
                [this](const char* name, std::size_t maxBytes, std::string& data) {
                    // Logged before the outcome is known, so a fetch that fails is in the log as
                    // well.
                    Fetched += std::string(name) + ";";
                    // at() throws for a format that is not in the table, so fetching one that was
                    // not offered fails the test.
                    const auto& [status, bytes] = Formats.at(name);
                    // TooLarge comes about in two ways: as the status a case sets, or, as for the
                    // history mark of 100 bytes, because the data exceeds the limit Read passes.
                    if (status == TStatus::Ok && bytes.size() > maxBytes)
                        return TStatus::TooLarge;
                    data = bytes;
                    return status;
                },
            .Decode = [this](std::string_view bytes, bool& tooLarge) -> std::optional<TPicture> {
                Fetched += "decode;";
                // Set before the failure below, so that a failed decode can still give its reason:
                // with true the tests expect TooLarge, with false Unsupported.
                tooLarge = DecodesTooLarge;
                if (!Decodes)
                    return std::nullopt;
                // The width tells which format was decoded.
                return TPicture(bytes == "bmp" ? 2 : 3, 1, TPixelFormat::Bgrx32);
            },
        };
    }
};

std::string Dword(std::uint32_t value)
{
    // The explicit length keeps the zero bytes; without it Dword(0) would be an empty string.
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

constexpr TClipboardNeeds KAll{.Offers = true, .Picture = true, .Text = true};

TEST(WinClipboardRules, SecretMarksStopEveryRead)
{
    struct TCase
    {
        const char* Name;
        std::map<std::string, std::pair<TStatus, std::string>> Marks;
        bool Secret;
        bool Unknown; // the mark could not be read
    };
    const TCase cases[] = {
        {"exclude mark, any data", {{TRules::KExcludeMark, {TStatus::Ok, ""}}}, true, false},
        {"exclude mark without data",
         {{TRules::KExcludeMark, {TStatus::Missing, ""}}},
         true,
         false},
        {"history 0", {{TRules::KHistoryMark, {TStatus::Ok, Dword(0)}}}, true, false},
        {"history 1", {{TRules::KHistoryMark, {TStatus::Ok, Dword(1)}}}, false, false},
        {"history too short", {{TRules::KHistoryMark, {TStatus::Ok, "\0"}}}, false, false},
        {"history without data", {{TRules::KHistoryMark, {TStatus::Missing, ""}}}, false, false},
        {"history unreadable", {{TRules::KHistoryMark, {TStatus::CannotRead, ""}}}, false, true},
        {"history too large",
         {{TRules::KHistoryMark, {TStatus::Ok, std::string(100, '\0')}}},
         false,
         true},
        {"no mark", {}, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeOffer offer;
        offer.Formats = c.Marks;
        // Text lies beside the marks in each case, so there is something to hold back or let
        // through.
        offer.Formats[TRules::KText] = {TStatus::Ok, std::string("hunter2")};
        const TClipboardSnapshot snapshot = TRules::Read(offer.Source(), KAll);
        EXPECT_EQ(snapshot.IsSecret, c.Secret);
        if (c.Secret || c.Unknown) {
            // Of a secret only the keyed digest of its text is kept, never the text.
            EXPECT_TRUE(snapshot.Text.empty());
            EXPECT_EQ(snapshot.SecretDigest.has_value(), c.Secret);
        }
        // Only a mark that could not be read must keep the text from being fetched. A secret's
        // text may be fetched, since its digest is made from it.
        if (c.Unknown) {
            EXPECT_EQ(offer.Fetched.find(TRules::KText), std::string::npos) << offer.Fetched;
        }
        if (c.Unknown) {
            EXPECT_EQ(snapshot.TextState, TClipboardReadState::CannotOpen);
        }
        if (!c.Secret && !c.Unknown) {
            EXPECT_EQ(snapshot.Text, "hunter2");
        }
    }
}

TEST(WinClipboardRules, PictureBitmapFirstPngOnlyWithoutOneAndTheirFailures)
{
    struct TCase
    {
        const char* Name;
        bool Bitmap;
        TStatus BitmapStatus;
        bool Png;
        TStatus PngStatus;
        bool Decodes;
        bool DecodesTooLarge;
        TClipboardReadState State;
        std::int32_t Width; // of the picture read (2: the bitmap, 3: the PNG), 0 for none
        // The exact log in order. "CF_BITMAP;" alone for a bitmap without data shows that the PNG
        // offered beside it was not tried as a substitute.
        const char* Fetched;
    };
    const TCase cases[] = {
        {"bitmap wins", true, TStatus::Ok, true, TStatus::Ok, true, false, TClipboardReadState::Ok,
         2, "CF_BITMAP;decode;"},
        {"png alone", false, TStatus::Ok, true, TStatus::Ok, true, false, TClipboardReadState::Ok,
         3, "PNG;decode;"},
        {"bitmap without data, png not asked", true, TStatus::Missing, true, TStatus::Ok, true,
         false, TClipboardReadState::Unsupported, 0, "CF_BITMAP;"},
        {"bitmap too large", true, TStatus::TooLarge, false, TStatus::Ok, true, false,
         TClipboardReadState::TooLarge, 0, "CF_BITMAP;"},
        {"bitmap unreadable", true, TStatus::CannotRead, true, TStatus::Ok, true, false,
         TClipboardReadState::CannotOpen, 0, "CF_BITMAP;"},
        {"png does not decode", false, TStatus::Ok, true, TStatus::Ok, false, false,
         TClipboardReadState::Unsupported, 0, "PNG;decode;"},
        {"png decodes too large", false, TStatus::Ok, true, TStatus::Ok, false, true,
         TClipboardReadState::TooLarge, 0, "PNG;decode;"},
        {"png bytes too large", false, TStatus::Ok, true, TStatus::TooLarge, true, false,
         TClipboardReadState::TooLarge, 0, "PNG;"},
        {"png without data", false, TStatus::Ok, true, TStatus::Missing, true, false,
         TClipboardReadState::Unsupported, 0, "PNG;"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeOffer offer;
        // With Bitmap or Png false the format is not offered at all, and the status in that row
        // has no effect.
        if (c.Bitmap)
            offer.Formats[TRules::KBitmap] = {c.BitmapStatus, "bmp"};
        if (c.Png)
            offer.Formats[TRules::KPng] = {c.PngStatus, "png"};
        // Readable text is offered in each case, so HasText being false below comes from the
        // picture's precedence, even where the picture itself cannot be read.
        offer.Formats[TRules::KText] = {TStatus::Ok, "text too"};
        offer.Decodes = c.Decodes;
        offer.DecodesTooLarge = c.DecodesTooLarge;
        const TClipboardSnapshot snapshot = TRules::Read(offer.Source(), KAll);
        EXPECT_TRUE(snapshot.HasPicture);
        EXPECT_FALSE(snapshot.HasText); // a picture always wins
        EXPECT_EQ(snapshot.PictureState, c.State);
        EXPECT_EQ(snapshot.Picture ? snapshot.Picture->Width() : 0, c.Width);
        EXPECT_EQ(offer.Fetched, c.Fetched);
    }
}

TEST(WinClipboardRules, TextUpToTheFirstNulUnconvertedAndBounded)
{
    struct TCase
    {
        const char* Name;
        TStatus Status;
        std::string Bytes;
        TClipboardReadState State;
        std::string Text;
    };
    // The first row needs its length of 5: without it the literal would already end at "ab" and
    // the cut would go untested. A format without data is expected as empty text in state Ok, not
    // as a failure.
    const TCase cases[] = {
        {"cut at NUL", TStatus::Ok, std::string("ab\0cd", 5), TClipboardReadState::Ok, "ab"},
        {"ANSI bytes kept", TStatus::Ok, "\x82\xa0\xe9", TClipboardReadState::Ok, "\x82\xa0\xe9"},
        {"no data", TStatus::Missing, "", TClipboardReadState::Ok, ""},
        {"unreadable", TStatus::CannotRead, "", TClipboardReadState::CannotOpen, ""},
        {"too large", TStatus::TooLarge, "", TClipboardReadState::TooLarge, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeOffer offer;
        offer.Formats[TRules::KText] = {c.Status, c.Bytes};
        const TClipboardSnapshot snapshot = TRules::Read(offer.Source(), KAll);
        EXPECT_TRUE(snapshot.HasText);
        EXPECT_EQ(snapshot.TextState, c.State);
        EXPECT_EQ(snapshot.Text, c.Text);
    }
}

TEST(WinClipboardRules, OnlyWhatIsNeededIsFetched)
{
    // One offer serves both reads, so its log adds up over them.
    TFakeOffer offer;
    offer.Formats[TRules::KBitmap] = {TStatus::Ok, ""};
    offer.Formats[TRules::KText] = {TStatus::Ok, "t"};
    // Empty needs leave even an offered bitmap unreported.
    EXPECT_FALSE(TRules::Read(offer.Source(), {}).HasPicture);
    const TClipboardSnapshot text =
        TRules::Read(offer.Source(), {.Offers = true, .Picture = false, .Text = true});
    EXPECT_FALSE(text.HasPicture);
    EXPECT_EQ(text.Text, "t");
    // One text fetch in total: the first read fetched nothing, and the second passed over the
    // bitmap it was not asked for.
    EXPECT_EQ(offer.Fetched, "CF_TEXT;");
}

} // namespace
