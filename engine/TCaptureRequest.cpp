#include "TCaptureRequest.h"

#include <array>

namespace {

constexpr std::string_view KHead = "KAPTOR-CAPTURE 1 ";
constexpr std::string_view KSettingsWord = "settings";

struct TAreaWord
{
    TCaptureArea Area;
    std::string_view Word;
};
constexpr std::array<TAreaWord, 3> KAreaWords{{
    {.Area = TCaptureArea::FullScreen, .Word = "full"},
    {.Area = TCaptureArea::ActiveWindow, .Word = "window"},
    {.Area = TCaptureArea::ClientArea, .Word = "client"},
}};

} // namespace

std::string TCaptureRequest::Encode(std::optional<TCaptureArea> area)
{
    return std::string(KHead) + std::string(area ? WordOf(*area) : KSettingsWord) + "\n";
}

TCaptureRequest::TParsed TCaptureRequest::Parse(std::string_view received)
{
    if (received.size() > KMaxBytes)
        return {};
    // Every request there is, compared whole: no part of the bytes is ever taken as a name,
    // a number or a path.
    std::array<std::optional<TCaptureArea>, KAreaWords.size() + 1> areas{};
    for (std::size_t i = 0; i < KAreaWords.size(); ++i)
        areas[i + 1] = KAreaWords[i].Area;
    bool couldGrow = false;
    for (const std::optional<TCaptureArea>& area : areas) {
        const std::string request = Encode(area);
        if (received == request)
            return {.Verdict = TVerdict::Valid, .Area = area};
        if (request.starts_with(received))
            couldGrow = true;
    }
    return {.Verdict = couldGrow ? TVerdict::Incomplete : TVerdict::Invalid};
}

std::optional<TCaptureArea> TCaptureRequest::AreaNamed(std::string_view word)
{
    for (const TAreaWord& entry : KAreaWords) {
        if (entry.Word == word)
            return entry.Area;
    }
    return std::nullopt;
}

std::string_view TCaptureRequest::WordOf(TCaptureArea area)
{
    for (const TAreaWord& entry : KAreaWords) {
        if (entry.Area == area)
            return entry.Word;
    }
    return KSettingsWord;
}
