/*
 * Decides from the length of the empty gap and from digests alone, keeping no state, whether a
 * clipboard change merely repeats the last one.
 */
#include "TClipboardTakeOver.h"

bool TClipboardTakeOver::IsTakeOver(const TLast& last, std::optional<std::uint32_t> emptyForMs,
                                    std::optional<std::uint64_t> content,
                                    std::optional<std::uint64_t> secret)
{
    if (!emptyForMs || *emptyForMs > KEmptyForMs)
        return false;
    // A secret is settled here in full, so Saved plays no part after one.
    if (last.Secret)
        return !last.SecretDigest || (secret && *secret == *last.SecretDigest);
    return last.Saved && content && *last.Saved == *content;
}
