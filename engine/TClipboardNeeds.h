#pragma once

// What the engine wants read of one clipboard change, decided by the engine
// (TKaptorEngine::ClipboardNeeds) and carried out by the clipboard back end. Nothing at all in
// direct mode; in clipboard-linked mode the offered types and the password manager's secret
// mark always, and the picture and the text only when that kind is saved, so that a large
// image is never transferred for nothing. A kind that is not needed reads as absent in the
// change's snapshot.
struct TClipboardNeeds
{
    // The offered types and the secret mark; without them nothing else is read either.
    bool Offers = false;
    bool Picture = false;
    bool Text = false;

    bool Nothing() const { return !Offers; }
    bool operator==(const TClipboardNeeds&) const = default;
};
