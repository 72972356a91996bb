#pragma once

#include "IConfigDialogHost.h"

// Port: what the Win32 settings dialog needs of the main window beyond what its rules need.
class IKaptorConfigHost : public IConfigDialogHost
{
public:
    // Shows the help contents as the tray menu's help command does; returns without waiting.
    virtual void ShowHelpContents() = 0;
};
