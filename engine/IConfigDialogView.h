#pragma once

#include "TConfigControl.h"

#include <string>

// Port: the settings dialog of a front end, as its rules see it. Each call names a control of
// the kind it fits (an edit for Text, a check box for Checked, ...).
class IConfigDialogView
{
public:
    virtual ~IConfigDialogView() = default;
    // An edit's text, in the settings' bytes.
    virtual std::string EditText(TConfigControl control) = 0;
    virtual void SetEditText(TConfigControl control, const std::string& text) = 0;
    virtual bool Checked(TConfigControl control) = 0;
    virtual void SetChecked(TConfigControl control, bool checked) = 0;
    // A radio group's selected item, -1 for none. Setting an index above the last item selects
    // the last, a negative one selects nothing.
    virtual int ItemIndex(TConfigControl control) = 0;
    virtual void SetItemIndex(TConfigControl control, int index) = 0;
    // The spin edit's value; a value set is pulled into its range.
    virtual int Value(TConfigControl control) = 0;
    virtual void SetValue(TConfigControl control, int value) = 0;
    virtual void SetEnabled(TConfigControl control, bool enabled) = 0;
    // The file the sound-file browse button's open-file dialog starts from.
    virtual void SetOpenFileName(const std::string& fileName) = 0;
};
