#pragma once

#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"
#include "TPicture.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// How one change of the Windows clipboard is read, without the system's calls: the marks that
// a copy must not be kept first, then the picture (CF_BITMAP, else the registered "PNG" that
// X11 programs' images arrive as under Wine) or, without a picture, the text (CF_TEXT). The
// back end (TWinClipboard) says what is offered and fetches one format at a time. This is the
// one place to hand over to the engine's shared reading policy once Windows uses it.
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
        // The format's bytes, at most maxBytes of them (more is TooLarge).
        std::function<TStatus(const char* format, std::size_t maxBytes, std::string& data)> Bytes;
        // CF_BITMAP (with CF_PALETTE when offered) as a picture.
        std::function<TStatus(std::optional<TPicture>& picture)> Bitmap;
        // A PNG's picture; nothing when it does not decode, tooLarge set when it is too large.
        std::function<std::optional<TPicture>(std::string_view png, bool& tooLarge)> DecodePng;
    };

    static TClipboardSnapshot Read(const TSource& source, const TClipboardNeeds& needs);
    // Whether the marks offered say the copy is a secret; nothing when a mark cannot be read.
    static std::optional<bool> IsSecret(const TSource& source);

private:
    static void ReadPicture(const TSource& source, TClipboardSnapshot& snapshot);
    static void ReadText(const TSource& source, TClipboardSnapshot& snapshot);
};
