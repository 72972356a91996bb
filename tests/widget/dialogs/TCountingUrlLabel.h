#pragma once

#include "TURLLabel.h"

// A link that counts its repaints.
class TCountingUrlLabel : public TURLLabel
{
public:
    using TURLLabel::TURLLabel;

    int FPaints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++FPaints;
        TURLLabel::paintEvent(event);
    }
};
