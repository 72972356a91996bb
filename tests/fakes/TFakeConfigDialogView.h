/*
 * Keeps the state of a dialog in maps keyed by control, one map for each kind of value, so that
 * what a setter stores is what the matching getter later returns. The maps are public: a test can
 * fill or inspect them directly, but values put there that way skip the limits the setters apply.
 */
#pragma once

#include "IConfigDialogView.h"
#include "TConfigDialogRules.h"

#include <map>
#include <string>

// The settings dialog's controls as plain values, with the real controls' value rules: a radio
// group clamps its index to its items, the quality field to 1..100. Every control starts
// enabled, as in the form data.
class TFakeConfigDialogView : public IConfigDialogView
{
public:
    std::string EditText(TConfigControl control) override { return FTexts[control]; }
    void SetEditText(TConfigControl control, const std::string& text) override
    {
        FTexts[control] = text;
    }
    bool Checked(TConfigControl control) override { return FChecked[control]; }
    void SetChecked(TConfigControl control, bool checked) override { FChecked[control] = checked; }
    int ItemIndex(TConfigControl control) override
    {
        // A lookup with [] would insert 0 here, and an untouched group would look as if its first
        // item were chosen; -1 says that none is.
        const auto found = FIndexes.find(control);
        return found == FIndexes.end() ? -1 : found->second;
    }
    void SetItemIndex(TConfigControl control, int index) override
    {
        FIndexes[control] = TConfigDialogRules::ShownIndex(index, Items(control));
    }
    // A control never set reads as 0, which lies below the range SetValue keeps to.
    int Value(TConfigControl control) override { return FValues[control]; }
    void SetValue(TConfigControl control, int value) override
    {
        FValues[control] = TConfigDialogRules::ShownQuality(value);
    }
    void SetEnabled(TConfigControl control, bool enabled) override { FEnabled[control] = enabled; }
    void SetOpenFileName(const std::string& fileName) override { FOpenFileName = fileName; }

    bool Enabled(TConfigControl control) const
    {
        const auto found = FEnabled.find(control);
        // Only controls passed to SetEnabled have an entry; a missing one counts as enabled.
        return found == FEnabled.end() || found->second;
    }
    static int Items(TConfigControl control)
    {
        // A group with another number of items needs its own case here, or SetItemIndex limits it
        // as if it had two.
        return control == TConfigControl::RadioGroupCapture1 ? 3 : 2;
    }

    std::map<TConfigControl, std::string> FTexts;
    std::map<TConfigControl, bool> FChecked;
    std::map<TConfigControl, int> FIndexes;
    std::map<TConfigControl, int> FValues;
    std::map<TConfigControl, bool> FEnabled;
    std::string FOpenFileName;
};
