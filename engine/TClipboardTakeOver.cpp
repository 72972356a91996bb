#include "TClipboardTakeOver.h"

bool TClipboardTakeOver::IsTakeOver(const TLast& last, std::optional<std::uint32_t> emptyForMs,
                                    std::optional<std::uint64_t> content)
{
    if (!emptyForMs || *emptyForMs > KEmptyForMs)
        return false;
    if (last.Secret)
        return true;
    return last.Saved && content && *last.Saved == *content;
}
