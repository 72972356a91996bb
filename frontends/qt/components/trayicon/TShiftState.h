#pragma once

#include <QFlags>

// One member of a shift state: a keyboard modifier or a mouse button held during an event.
enum TShiftStateItem : unsigned
{
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40
};

// A set of shift state members; the tray icon passes only the empty set or the one button of
// the message, never the keyboard state.
Q_DECLARE_FLAGS(TShiftState, TShiftStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)
