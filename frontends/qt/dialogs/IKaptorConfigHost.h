#pragma once

#include "IMessageBox.h"
#include "IOpenFileDialog.h"
#include "IWarningQuestion.h"
#include "TCaptureSettings.h"

// Port: what the settings dialog sequence needs of the main window. The mark methods read the
// settings record as it is at the call.
class IKaptorConfigHost
{
public:
    virtual ~IKaptorConfigHost() = default;
    // The settings record the dialog edits (the main window's FSettings).
    virtual TCaptureSettings& CaptureSettings() = 0;
    // "ClipBoard連携" checked, and the two save items enabled, as ClipbrdAssociated says.
    virtual void SetClipBoardMarks() = 0;
    // "テキストを保存する" checked as TextFileSave says.
    virtual void SetTextSaveMark() = 0;
    // "画像を保存する" checked as PictureSave says.
    virtual void SetPicSaveMark() = 0;
    // Exactly one area item checked for CaptureAreaIndex 0, 1, 2; other values leave all three.
    virtual void SetAreaMarks() = 0;
    // Exactly one format item checked for SaveFileType 0, 1; other values leave both.
    virtual void SetFormatMarks() = 0;
    // "カーソルを含める" checked as IncludeCursor says.
    virtual void SetCursorMark() = 0;
    // The tray shows the linked picture when ClipbrdAssociated is on, the direct one when off.
    virtual void UpdateTrayStateIcon() = 0;
    // Shows the help contents as the tray menu's help command does; returns without waiting.
    virtual void ShowHelpContents() = 0;
    // The plain box captioned "Kaptor".
    virtual IMessageBox& PlainMessages() = 0;
    // The warning question captioned "警告".
    virtual IWarningQuestion& WarningQuestion() = 0;
    // The open-file dialog of the sound-file browse button.
    virtual IOpenFileDialog& OpenFileDialog() = 0;
};
