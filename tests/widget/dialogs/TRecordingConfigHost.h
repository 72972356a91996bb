#pragma once

#include "IKaptorConfigHost.h"
#include "TKaptorError.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The main window as the settings dialog sees it: records every call in order, each mark call
// with the settings it finds, and answers the question and the open-file dialog from queues.
class TRecordingConfigHost : public IKaptorConfigHost,
                             public IMessageBox,
                             public IWarningQuestion,
                             public IOpenFileDialog
{
public:
    TCaptureSettings& CaptureSettings() override { return FSettings; }
    void SetClipBoardMarks() override
    {
        Mark("ClipBoardMarks", "ClipbrdAssociated=" + std::to_string(FSettings.ClipbrdAssociated));
    }
    void SetTextSaveMark() override
    {
        Mark("TextSaveMark", "TextFileSave=" + std::to_string(FSettings.TextFileSave));
    }
    void SetPicSaveMark() override
    {
        Mark("PicSaveMark", "PictureSave=" + std::to_string(FSettings.PictureSave));
    }
    void SetAreaMarks() override
    {
        Mark("AreaMarks", "CaptureAreaIndex=" + std::to_string(FSettings.CaptureAreaIndex));
    }
    void SetFormatMarks() override
    {
        Mark("FormatMarks", "SaveFileType=" + std::to_string(FSettings.SaveFileType));
    }
    void SetCursorMark() override
    {
        Mark("CursorMark", "IncludeCursor=" + std::to_string(FSettings.IncludeCursor));
    }
    void UpdateTrayStateIcon() override
    {
        Mark("UpdateTrayStateIcon",
             "ClipbrdAssociated=" + std::to_string(FSettings.ClipbrdAssociated));
    }
    void ShowHelpContents() override { FLog.push_back("ShowHelpContents"); }
    IMessageBox& PlainMessages() override { return *this; }
    IWarningQuestion& WarningQuestion() override { return *this; }
    IOpenFileDialog& OpenFileDialog() override { return *this; }

    void ShowMessage(const std::string& text) override
    {
        FLog.push_back("ShowMessage " + text);
        FMessages.push_back(text);
    }
    bool AskYesNo(const std::string& text) override
    {
        FLog.push_back("AskYesNo " + text);
        if (FAnswers.empty())
            throw std::logic_error("question not expected: " + text);
        const bool answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }
    std::optional<QString> Execute(QWidget*, const QString& startFile,
                                   const QString& nameFilter) override
    {
        FFileStarts.push_back(startFile);
        FFileFilters.push_back(nameFilter);
        if (FFiles.empty())
            return std::nullopt;
        const std::optional<QString> chosen = FFiles.front();
        FFiles.pop_front();
        return chosen;
    }

    // Only the mark calls and UpdateTrayStateIcon, in order.
    std::vector<std::string> Marks() const { return FMarks; }

    TCaptureSettings FSettings{};
    std::vector<std::string> FLog;
    std::vector<std::string> FMarks;
    std::vector<std::string> FMessages;
    std::deque<bool> FAnswers;
    std::deque<std::optional<QString>> FFiles;
    std::vector<QString> FFileStarts;
    std::vector<QString> FFileFilters;
    // A mark call of this name raises an error, to see the dialog released on that way out.
    std::string FThrowAt;
    // Called at every mark call with its name (to look at the settings at that moment).
    std::function<void(const std::string&)> FOnMark;

private:
    void Mark(const std::string& name, const std::string& value)
    {
        FLog.push_back(name + " " + value);
        FMarks.push_back(name + " " + value);
        if (FOnMark)
            FOnMark(name);
        if (name == FThrowAt)
            throw TKaptorError("mark failed: " + name);
    }
};
