#pragma once

// What an event handler asks of the picker's OK button once the event is over.
enum class TOKButtonState
{
    obsUnchanged = 0,
    obsEnable = 1,
    obsDisable = 2,
};
