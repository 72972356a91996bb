#pragma once

#include "IConfigDialogHost.h"

class IKaptorConfigHost;

// The Qt main window as TConfigDialogRules sees it: the marks of a setting go to the host's
// mark method of that setting.
class TQtConfigDialogHost : public IConfigDialogHost
{
public:
    explicit TQtConfigDialogHost(IKaptorConfigHost& host);

    TCaptureSettings& CaptureSettings() override;
    // Throws std::logic_error for a setting without marks.
    void FollowMarks(const TSettingRow::TMember& member) override;
    void UpdateTrayStateIcon() override;
    IMessageBox& PlainMessages() override;
    IWarningQuestion& WarningQuestion() override;

private:
    IKaptorConfigHost& FHost;
};
