#pragma once

#include "TCaptureArea.h"

#include <optional>

// Port: what a request of the command line (TCaptureRequest) can ask of the running tool's
// main window.
class ICaptureRequestTarget
{
public:
    virtual ~ICaptureRequestTarget() = default;
    // A capture as a press of Print Screen gives, of the area (nullopt: the settings' area).
    virtual void CaptureAsRequested(std::optional<TCaptureArea> area) = 0;
    // The settings dialog is open now.
    virtual bool SettingsDialogOpen() const = 0;
    // Opens the settings dialog as the tray menu's settings item does.
    virtual void OpenSettingsDialog() = 0;
    // Brings the open settings dialog to the front.
    virtual void RaiseSettingsDialog() = 0;
    // Ends the tool as the tray menu's exit does.
    virtual void QuitAsRequested() = 0;
};
