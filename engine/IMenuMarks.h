#pragma once

#include "TMenuItem.h"

// Port: the tray menu of a front end, as the rules of its marks see it.
class IMenuMarks
{
public:
    virtual ~IMenuMarks() = default;
    // Shows or clears the item's check mark.
    virtual void SetChecked(TMenuItem item, bool checked) = 0;
    // Enables the item or greys it out; a greyed item keeps its mark.
    virtual void SetEnabled(TMenuItem item, bool enabled) = 0;
    // The tray shows state image 1 when ClipbrdAssociated is on, image 0 when off.
    virtual void UpdateTrayStateIcon() = 0;
};
