#pragma once

#include "IMessageBox.h"
#include "IWarningQuestion.h"
#include "TCaptureSettings.h"
#include "TSettingRow.h"

// Port: what the settings dialog's rules need of the main window of a front end.
class IConfigDialogHost
{
public:
    virtual ~IConfigDialogHost() = default;
    // The settings record the dialog edits (the main window's FSettings).
    virtual TCaptureSettings& CaptureSettings() = 0;
    // Sets the menu marks that follow the setting as the record holds it now
    // (TMenuMarks::Follow); called for the settings that have marks only.
    virtual void FollowMarks(const TSettingRow::TMember& member) = 0;
    // The tray shows the linked picture when ClipbrdAssociated is on, the direct one when off.
    virtual void UpdateTrayStateIcon() = 0;
    // The plain box captioned "Kaptor".
    virtual IMessageBox& PlainMessages() = 0;
    // The warning question captioned "警告".
    virtual IWarningQuestion& WarningQuestion() = 0;
};
