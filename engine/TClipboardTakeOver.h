#pragma once

#include <cstdint>
#include <optional>

// Tells a clipboard manager taking the clipboard over from a new copy. When the program that
// copied exits, its content would be gone on X11; a clipboard manager then takes the clipboard
// with the same content, which is no new copy and is not saved again (on Windows the content
// would simply have stayed). Kept conservative, so that no real copy is lost: only an owner
// that took an empty clipboard, shortly after the one before went away, can be a take-over,
// and only with the very content the change before saved, or after a password manager's
// secret (whose content was never read, so a manager's copy of it is never saved either). The
// same text copied twice from a live program is two copies.
class TClipboardTakeOver
{
public:
    // The longest an empty clipboard stands between the copying program's exit and a
    // manager's take-over.
    static constexpr std::uint32_t KEmptyForMs = 2000;

    // What the last change that was handled left behind.
    struct TLast
    {
        bool Secret = false;
        // The digest of what it saved (TContentHash), unset when it saved nothing.
        std::optional<std::uint64_t> Saved;
    };

    // True when a change is only a take-over of the last one: emptyForMs as the change's
    // snapshot has it, content the digest of what the change would save (unset when it would
    // save nothing, or its read failed).
    static bool IsTakeOver(const TLast& last, std::optional<std::uint32_t> emptyForMs,
                           std::optional<std::uint64_t> content);
};
