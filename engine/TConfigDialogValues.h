#pragma once

#include "IConfigDialogView.h"

#include <map>
#include <string>

// The settings dialog's controls as plain values, with the controls' own value rules (a radio
// group clamps its index to its items, the quality field to its range): what a front end keeps
// of a dialog closed with OK, for the rules to take back, and what tests fill and look at.
// Every control is enabled until set otherwise.
class TConfigDialogValues : public IConfigDialogView
{
public:
    TConfigDialogValues();

    std::string EditText(TConfigControl control) override;
    void SetEditText(TConfigControl control, const std::string& text) override;
    bool Checked(TConfigControl control) override;
    void SetChecked(TConfigControl control, bool checked) override;
    int ItemIndex(TConfigControl control) override;
    void SetItemIndex(TConfigControl control, int index) override;
    int Value(TConfigControl control) override;
    void SetValue(TConfigControl control, int value) override;
    void SetEnabled(TConfigControl control, bool enabled) override;
    void SetOpenFileName(const std::string& fileName) override;

    bool Enabled(TConfigControl control) const;
    const std::string& OpenFileName() const { return FOpenFileName; }
    // The number of items of a radio group.
    int Items(TConfigControl control) const;
    void SetItems(TConfigControl control, int count) { FItems[control] = count; }

private:
    std::map<TConfigControl, std::string> FTexts;
    std::map<TConfigControl, bool> FChecked;
    std::map<TConfigControl, int> FIndexes;
    std::map<TConfigControl, int> FValues;
    std::map<TConfigControl, bool> FEnabled;
    std::map<TConfigControl, int> FItems;
    std::string FOpenFileName;
};
