#pragma once

#include "TPicture.h"

#include <memory>
#include <string>

// How a kind of content could be read from the clipboard's owner.
enum class TClipboardReadState
{
    Ok,
    CannotOpen, // the owner did not answer in time: "クリップボードを開くことができません"
    Unsupported // an image type gave no data or none that decodes: "未対応のクリップボード
                // データです"
};

// What the clipboard held at one change, fetched once, so that the questions the engine asks
// afterwards are answered at once and all from the same content.
struct TClipboardSnapshot
{
    bool HasPicture = false;
    bool HasText = false;
    // Marked by a password manager (x-kde-passwordManagerHint "secret"): then nothing else of
    // the content was fetched, and HasPicture and HasText are false.
    bool IsSecret = false;
    TClipboardReadState PictureState = TClipboardReadState::Ok;
    // The picture in the display's format; shared with what we serve when the picture is ours.
    std::shared_ptr<const TPicture> Picture;
    TClipboardReadState TextState = TClipboardReadState::Ok;
    // The text's bytes (UTF-8) up to the first NUL.
    std::string Text;
};
