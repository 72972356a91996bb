#pragma once

// What the tool will look at after a clipboard change. Without Content (direct mode) the
// change is not looked at at all. Otherwise the offered types and the password manager's
// secret mark are always read; a picture or text that is not wanted is never fetched from its
// owner (a large image is not transferred for nothing) and reads as absent in that change's
// snapshot.
struct TClipboardWants
{
    bool Content = true;
    bool Picture = true;
    bool Text = true;

    bool Nothing() const { return !Content; }
};
