#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TPicture.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The Windows clipboard's formats as the engine's reading policy (TClipboardOfferReader) sees
// them, without the system's calls: the marks that a copy must not be kept read as the secret
// mark, CF_BITMAP as image/bmp (CF_PALETTE's colours applied by the back end), the registered
// "PNG" that X11 programs' images arrive as under Wine as image/png when no bitmap is offered,
// CF_TEXT as text/plain (the ANSI code page's bytes, unconverted). The back end (TWinClipboard)
// says what is offered and fetches one format at a time.
class TWinClipboardRules
{
public:
    // Format names, as the back end maps the clipboard's formats.
    static constexpr const char* KBitmap = "CF_BITMAP";
    static constexpr const char* KText = "CF_TEXT";
    static constexpr const char* KPng = "PNG";
    // A password manager's or a private window's copy: present at all means secret.
    static constexpr const char* KExcludeMark = "ExcludeClipboardContentFromMonitorProcessing";
    // A DWORD; 0 says the copy must not be kept.
    static constexpr const char* KHistoryMark = "CanIncludeInClipboardHistory";
    // The most bytes taken of one format, and of a decoded picture: the same as on Linux.
    static constexpr std::size_t KMaxBytes = std::size_t{512} << 20;

    enum class TStatus
    {
        Ok,
        Missing,    // the format gives no data (the owner rendered none)
        CannotRead, // the data could not be had
        TooLarge    // more than the limit
    };
    struct TSource
    {
        // Whether the clipboard offers the format.
        std::function<bool(const char* format)> Offers;
        // The format's bytes, at most maxBytes of them (more is TooLarge); CF_BITMAP as the
        // bytes of a BMP file.
        std::function<TStatus(const char* format, std::size_t maxBytes, std::string& data)> Bytes;
        // The picture of a PNG's or a BMP file's bytes; nothing when they do not decode,
        // tooLarge set when the picture is too large.
        std::function<std::optional<TPicture>(std::string_view bytes, bool& tooLarge)> Decode;
    };

    static TClipboardSnapshot Read(const TSource& source, const TClipboardNeeds& needs);
};
