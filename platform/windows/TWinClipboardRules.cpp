/*
 * Presents the clipboard's formats to TClipboardOfferReader as typed offers. It asks the source
 * which formats exist, lists them as types, and passes the reader two callbacks: one maps a type
 * back to its format and fetches the bytes, the other decodes an image. The snapshot comes from
 * the reader, which is given the needs along with the offers.
 */
#include "TWinClipboardRules.h"

#include "TClipboardOfferReader.h"
#include "TClipboardTypes.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using TFetchStatus = TClipboardOfferReader::TFetchStatus;
using TFetched = TClipboardOfferReader::TFetched;
using TStatus = TWinClipboardRules::TStatus;

constexpr const char* KBmpType = "image/bmp";
constexpr const char* KPngType = "image/png";
constexpr const char* KTextType = "text/plain";

// CannotRead leaves the switch and becomes Unanswered, while Missing counts as Refused.
TFetchStatus StatusOf(TStatus status)
{
    switch (status) {
    case TStatus::Ok:
        return TFetchStatus::Ok;
    case TStatus::Missing:
        return TFetchStatus::Refused;
    case TStatus::TooLarge:
        return TFetchStatus::TooLarge;
    case TStatus::CannotRead:
        break;
    }
    return TFetchStatus::Unanswered;
}

} // namespace

TClipboardSnapshot TWinClipboardRules::Read(const TSource& source, const TClipboardNeeds& needs)
{
    // Kept for fetch: the exclude mark is secret by its presence alone, whereas the history mark
    // has to be read first.
    const bool exclude = source.Offers(KExcludeMark);
    const bool history = source.Offers(KHistoryMark);
    std::vector<std::string> offered;
    if (exclude || history)
        offered.emplace_back(TClipboardTypes::KSecretHint);
    if (source.Offers(KBitmap))
        offered.emplace_back(KBmpType);
    else if (source.Offers(KPng))
        offered.emplace_back(KPngType);
    if (source.Offers(KText))
        offered.emplace_back(KTextType);

    const auto fetch = [&](const std::string& type, std::size_t maxBytes) -> TFetched {
        // A limit of 0 sets no bound of its own, so it becomes KMaxBytes, as does a larger one.
        if (maxBytes == 0 || maxBytes > KMaxBytes)
            maxBytes = KMaxBytes;
        if (type == TClipboardTypes::KSecretHint) {
            if (exclude)
                return {.Status = TFetchStatus::Ok, .Data = "secret"};
            std::string value;
            const TStatus status = source.Bytes(KHistoryMark, 64, value);
            if (status != TStatus::Ok)
                return {.Status = StatusOf(status)};
            // Starting at 1 makes a value of under four bytes count as permission. The bytes 00 00
            // 00 00 give the secret mark, 01 00 00 00 gives Refused.
            std::uint32_t allowed = 1;
            if (value.size() >= sizeof allowed)
                std::memcpy(&allowed, value.data(), sizeof allowed);
            if (allowed != 0)
                return {.Status = TFetchStatus::Refused}; // history allowed: no mark
            return {.Status = TFetchStatus::Ok, .Data = "secret"};
        }
        const char* format = type == KBmpType ? KBitmap : type == KPngType ? KPng : KText;
        TFetched fetched;
        fetched.Status = StatusOf(source.Bytes(format, maxBytes, fetched.Data));
        return fetched;
    };
    const TClipboardOfferReader reader({KBmpType, KPngType}, [&](std::string_view bytes) {
        TClipboardOfferReader::TDecoded decoded;
        decoded.Picture = source.Decode(bytes, decoded.TooLarge);
        return decoded;
    });
    // A Windows read is never given up: the clipboard stays open while it runs.
    return reader.Read(offered, needs, fetch).value_or(TClipboardOfferReader::CannotOpen(needs));
}
