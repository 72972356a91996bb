#pragma once

#include "IClipboardListener.h"

#include <functional>
#include <vector>

// A listener that needs what the test says and keeps every change reported to it.
class TRecordingClipboardListener : public IClipboardListener
{
public:
    TClipboardNeeds NeedsOfChange() override
    {
        ++FAsked;
        return FNeeds;
    }
    void ClipboardChanged(TClipboardSnapshot snapshot) override
    {
        FChanges.push_back(std::move(snapshot));
        if (FOnChange)
            FOnChange();
    }

    TClipboardNeeds FNeeds{.Offers = true, .Picture = true, .Text = true};
    std::function<void()> FOnChange;
    std::vector<TClipboardSnapshot> FChanges;
    int FAsked = 0;
};
