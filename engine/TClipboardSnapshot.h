#pragma once

#include "TPicture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// How a kind of content could be read from the clipboard's owner.
enum class TClipboardReadState
{
    Ok,
    CannotOpen,  // the owner did not answer in time
    Unsupported, // an image type gave no data, or none that decodes completely
    TooLarge     // the owner offered more data than the tool takes
};

// What the clipboard held at one change, read once by the back end as the engine's
// TClipboardNeeds asked, and handed to the engine with the change (TKaptorEngine::
// ClipboardChanged). A kind that was not needed reads as absent.
struct TClipboardSnapshot
{
    // Marked by a password manager (x-kde-passwordManagerHint "secret"): then HasPicture and
    // HasText are false, and nothing but the digest below is kept of it.
    bool IsSecret = false;
    // Of a secret: the keyed digest of its text (TSecretDigest), when that was read; the text
    // itself is not kept.
    std::optional<std::uint64_t> SecretDigest;
    // The content is offered as a picture (any image type).
    bool HasPicture = false;
    TClipboardReadState PictureState = TClipboardReadState::Ok;
    // The picture in the display's format; shared with what we serve when the picture is ours.
    std::shared_ptr<const TPicture> Picture;
    // The content is offered as text.
    bool HasText = false;
    TClipboardReadState TextState = TClipboardReadState::Ok;
    // The text's bytes (UTF-8) up to the first NUL.
    std::string Text;
    // Set when the clipboard had no owner between the one before and this one (the program
    // that copied went away), to how many milliseconds it stood empty: the way clipboard
    // managers take the content over when the copying program exits. Unset when this owner
    // took the clipboard from a live one, and for our own changes.
    std::optional<std::uint32_t> EmptyForMs;
};
