#pragma once

#include "IFolderPicker.h"

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

// A folder picker that plays a script: Initialized, then a SelectionChanged for each path of
// FSelections, then closes confirmed or cancelled. Records what its driver asks of it.
class TScriptedFolderPicker : public IFolderPicker
{
public:
    explicit TScriptedFolderPicker(std::vector<std::string>& log) : FLog(log) {}

    bool Run(const TNotify& notify) override
    {
        FLog.push_back("Run");
        notify(TBrowseNotification::Initialized, QString());
        for (const QString& path : FSelections) {
            FLog.push_back("Select " + path.toStdString());
            notify(TBrowseNotification::SelectionChanged, path);
        }
        return FConfirm;
    }
    QWidget* Window() override { return &FWindow; }
    void SetSelection(const QString& path) override
    {
        FLog.push_back("SetSelection " + path.toStdString());
    }
    void SetStatusText(const QString& text) override
    {
        FLog.push_back("Status " + text.toStdString());
    }
    void EnableOK(bool enable) override { FLog.push_back(enable ? "EnableOK 1" : "EnableOK 0"); }
    QString ChosenDisplayName() const override { return FChosenName; }
    QString ChosenPath() const override { return FChosenPath; }

    std::vector<QString> FSelections;
    bool FConfirm = false;
    QString FChosenName;
    QString FChosenPath;
    QWidget FWindow;
    std::vector<std::string>& FLog;
};
