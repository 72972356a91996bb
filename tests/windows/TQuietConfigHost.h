#pragma once

#include "IKaptorConfigHost.h"

// The main window as the settings dialog sees it, quiet: nothing recorded, every question
// answered No.
class TQuietConfigHost : public IKaptorConfigHost, public IMessageBox, public IWarningQuestion
{
public:
    TCaptureSettings& CaptureSettings() override { return FSettings; }
    void FollowMarks(const TSettingRow::TMember&) override {}
    void UpdateTrayStateIcon() override {}
    IMessageBox& PlainMessages() override { return *this; }
    IWarningQuestion& WarningQuestion() override { return *this; }
    void ShowHelpContents() override {}
    void ShowMessage(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }

private:
    TCaptureSettings FSettings{};
};
