/*
 * Holds the dialog's state in maps keyed by control, so a control that was never set has no entry
 * and reads as a default. Indexes and qualities are brought into range by TConfigDialogRules when
 * set, and the getters return them as stored.
 */
#include "TConfigDialogValues.h"

#include "TConfigDialogRules.h"

TConfigDialogValues::TConfigDialogValues()
{
    // These counts must be known before the first SetItemIndex, which clamps against them. They
    // match the items the rules expect, such as 0 to 2 for the file format.
    FItems[TConfigControl::RadioGroupCapture1] = 3;
    FItems[TConfigControl::RadioGroupSave1] = 3;
    FItems[TConfigControl::RG_SaveFileNameType] = 2;
}

std::string TConfigDialogValues::EditText(TConfigControl control)
{
    // Reading through operator[] adds an empty text for an unset control.
    return FTexts[control];
}

void TConfigDialogValues::SetEditText(TConfigControl control, const std::string& text)
{
    FTexts[control] = text;
}

bool TConfigDialogValues::Checked(TConfigControl control)
{
    return FChecked[control];
}

void TConfigDialogValues::SetChecked(TConfigControl control, bool checked)
{
    FChecked[control] = checked;
}

int TConfigDialogValues::ItemIndex(TConfigControl control)
{
    const auto found = FIndexes.find(control);
    return found == FIndexes.end() ? -1 : found->second;
}

void TConfigDialogValues::SetItemIndex(TConfigControl control, int index)
{
    // Clamped against the count at this moment; a later SetItems does not adjust it. A control
    // without a count has 0 items and gets -1.
    FIndexes[control] = TConfigDialogRules::ShownIndex(index, Items(control));
}

int TConfigDialogValues::Value(TConfigControl control)
{
    const auto found = FValues.find(control);
    // An unset value reads as the minimum, so the result is in range even before SetValue.
    return found == FValues.end() ? TConfigDialogRules::KMinQuality : found->second;
}

void TConfigDialogValues::SetValue(TConfigControl control, int value)
{
    FValues[control] = TConfigDialogRules::ShownQuality(value);
}

void TConfigDialogValues::SetEnabled(TConfigControl control, bool enabled)
{
    FEnabled[control] = enabled;
}

void TConfigDialogValues::SetOpenFileName(const std::string& fileName)
{
    FOpenFileName = fileName;
}

bool TConfigDialogValues::Enabled(TConfigControl control) const
{
    const auto found = FEnabled.find(control);
    return found == FEnabled.end() || found->second;
}

int TConfigDialogValues::Items(TConfigControl control) const
{
    const auto found = FItems.find(control);
    return found == FItems.end() ? 0 : found->second;
}
