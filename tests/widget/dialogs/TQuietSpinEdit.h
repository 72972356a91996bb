#pragma once

#include "TSpinEdit.h"

// A spin edit that counts its beeps instead of sounding them.
class TQuietSpinEdit : public TSpinEdit
{
public:
    using TSpinEdit::TSpinEdit;

    int FBeeps = 0;

protected:
    void Beep() override { ++FBeeps; }
};
