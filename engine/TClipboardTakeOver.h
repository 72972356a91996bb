#pragma once

#include <cstdint>
#include <optional>

// Tells a clipboard manager taking the clipboard over from a new copy. When the program that
// copied exits, its content would be gone on X11; a clipboard manager then takes the clipboard
// with the same content, which is no new copy and is not saved again (on Windows the content
// would simply have stayed). Kept conservative, so that no real copy is lost: only an owner
// that took an empty clipboard, shortly after the one before went away, can be a take-over,
// and only with the very content the change before saved, or with the text of the password
// manager's secret just before it (told by the secret's keyed digest, so that a manager's copy
// of a password is never saved, while a new copy made right after a secret is). The same text
// copied twice from a live program is two copies.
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
        // Of a secret: the keyed digest of its text (TSecretDigest), unset when its text was
        // not read; then nothing tells a take-over of it from a new copy, and any take-over
        // right after it counts as the secret's own.
        std::optional<std::uint64_t> SecretDigest;
        // The digest of what it saved (TContentHash), unset when it saved nothing.
        std::optional<std::uint64_t> Saved;
    };

    // True when a change is only a take-over of the last one: emptyForMs as the change's
    // snapshot has it, content the digest of what the change would save and secret the keyed
    // digest of the text it would save (each unset when it would save no such thing, or its
    // read failed).
    static bool IsTakeOver(const TLast& last, std::optional<std::uint32_t> emptyForMs,
                           std::optional<std::uint64_t> content,
                           std::optional<std::uint64_t> secret);
};
