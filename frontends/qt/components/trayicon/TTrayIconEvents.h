#pragma once

#include "TMouseButton.h"
#include "TShiftState.h"

#include <functional>

class TTrayIcon;

// The handlers of the tray icon's events. An empty function is an unassigned handler; the
// sender is always the tray icon that fires the event.
using TNotifyEvent = std::function<void(TTrayIcon* sender)>;
using TMouseEvent =
    std::function<void(TTrayIcon* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TTrayIcon* sender, TShiftState shift, int x, int y)>;
