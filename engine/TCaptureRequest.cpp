#include "TCaptureRequest.h"

#include <array>

namespace {

constexpr std::string_view KCaptureHead = "KAPTOR-CAPTURE 1 ";
constexpr std::string_view KSettingsLine = "KAPTOR-SETTINGS 1\n";
constexpr std::string_view KQuitLine = "KAPTOR-QUIT 1\n";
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

using TRequest = TCaptureRequest::TRequest;
using TCommand = TCaptureRequest::TCommand;

// Every request there is.
constexpr std::array<TRequest, 6> KRequests{{
    {.Command = TCommand::Capture, .Area = std::nullopt},
    {.Command = TCommand::Capture, .Area = TCaptureArea::FullScreen},
    {.Command = TCommand::Capture, .Area = TCaptureArea::ActiveWindow},
    {.Command = TCommand::Capture, .Area = TCaptureArea::ClientArea},
    {.Command = TCommand::Settings, .Area = std::nullopt},
    {.Command = TCommand::Quit, .Area = std::nullopt},
}};

} // namespace

std::string TCaptureRequest::Encode(const TRequest& request)
{
    switch (request.Command) {
    case TCommand::Settings:
        return std::string(KSettingsLine);
    case TCommand::Quit:
        return std::string(KQuitLine);
    case TCommand::Capture:
        break;
    }
    return std::string(KCaptureHead) +
           std::string(request.Area ? WordOf(*request.Area) : KSettingsWord) + "\n";
}

std::string TCaptureRequest::Encode(std::optional<TCaptureArea> area)
{
    return Encode(TRequest{.Command = TCommand::Capture, .Area = area});
}

TCaptureRequest::TParsed TCaptureRequest::Parse(std::string_view received)
{
    if (received.size() > KMaxBytes)
        return {};
    // Every request there is, compared whole: no part of the bytes is ever taken as a name,
    // a number or a path.
    bool couldGrow = false;
    for (const TRequest& request : KRequests) {
        const std::string line = Encode(request);
        if (received == line)
            return {.Verdict = TVerdict::Valid, .Request = request};
        if (line.starts_with(received))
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
