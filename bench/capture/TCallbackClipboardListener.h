#pragma once

#include "IClipboardListener.h"

#include <functional>

// A listener that needs what it is told and hands every change to a function.
class TCallbackClipboardListener : public IClipboardListener
{
public:
    TClipboardNeeds NeedsOfChange() override { return FNeeds; }
    void ClipboardChanged(TClipboardSnapshot snapshot) override
    {
        if (FOnChange)
            FOnChange(std::move(snapshot));
    }

    TClipboardNeeds FNeeds;
    std::function<void(TClipboardSnapshot)> FOnChange;
};
