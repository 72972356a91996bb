#pragma once

// Which kinds of clipboard content the tool will look at after a change. What is not wanted
// is never fetched from its owner (a large image is not transferred for nothing) and reads as
// absent in that change's snapshot.
struct TClipboardWants
{
    bool Picture = true;
    bool Text = true;

    bool Nothing() const { return !Picture && !Text; }
};
