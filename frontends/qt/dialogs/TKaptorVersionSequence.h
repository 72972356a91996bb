#pragma once

// The about dialog from the tray menu: a fresh dialog shown modally and freed when it closes,
// however it was closed. The main window's MenuItemVersionClick.
class TKaptorVersionSequence
{
public:
    static void Run();
};
