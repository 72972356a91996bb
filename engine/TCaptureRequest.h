#pragma once

#include "TCaptureArea.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A request of the command line (`kaptor --capture`, `--settings`, `--quit`) to the running
// tool, and the answers. A request is one short line of fixed words:
// "KAPTOR-CAPTURE 1 <area>\n", where <area> is "settings" (the area of the settings) or one of
// the area words full, window and client; "KAPTOR-SETTINGS 1\n" (open the settings dialog);
// "KAPTOR-QUIT 1\n" (end the tool as its menu's exit does). Nothing else is a request: a
// receiver takes a line only when it is exactly one of these, and drops anything longer than
// KMaxBytes without looking further.
class TCaptureRequest
{
public:
    static constexpr std::size_t KMaxBytes = 32;
    // The receiver's answers, each a whole line: the request was taken / refused.
    static constexpr std::string_view KTaken = "OK\n";
    static constexpr std::string_view KRefused = "ERR\n";

    enum class TCommand
    {
        Capture,
        Settings,
        Quit
    };
    struct TRequest
    {
        TCommand Command = TCommand::Capture;
        // For Capture: the area asked for; nullopt asks for the area of the settings.
        std::optional<TCaptureArea> Area;

        bool operator==(const TRequest&) const = default;
    };

    enum class TVerdict
    {
        Incomplete, // the start of a request: wait for the rest
        Valid,      // one whole request, nothing after it
        Invalid     // can never become a request
    };
    struct TParsed
    {
        TVerdict Verdict = TVerdict::Invalid;
        // For Valid: what is asked.
        TRequest Request;
    };

    // The bytes of the request.
    static std::string Encode(const TRequest& request);
    // The bytes of a capture of the area (nullopt: the settings' area).
    static std::string Encode(std::optional<TCaptureArea> area);
    // What the bytes received so far are.
    static TParsed Parse(std::string_view received);

    // The area a word names (full, window, client), nullopt for any other word.
    static std::optional<TCaptureArea> AreaNamed(std::string_view word);
    static std::string_view WordOf(TCaptureArea area);
};
