#pragma once

#include "ICaptureRequestTarget.h"

#include <string>
#include <vector>

// A main window that logs what a request asked of it, in order; the settings dialog is open
// while FSettingsOpen is set.
class TFakeCaptureRequestTarget : public ICaptureRequestTarget
{
public:
    void CaptureAsRequested(std::optional<TCaptureArea> area) override
    {
        FLog.push_back(area ? "Capture " + std::to_string(static_cast<int>(*area))
                            : std::string("Capture settings"));
    }
    bool SettingsDialogOpen() const override { return FSettingsOpen; }
    void OpenSettingsDialog() override { FLog.push_back("OpenSettings"); }
    void RaiseSettingsDialog() override { FLog.push_back("RaiseSettings"); }
    void QuitAsRequested() override { FLog.push_back("Quit"); }

    bool FSettingsOpen = false;
    std::vector<std::string> FLog;
};
