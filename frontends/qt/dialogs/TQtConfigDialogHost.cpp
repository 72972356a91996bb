/*
 * Passes the settings rules' calls on to the main window's host, which is held by reference and
 * must outlive this adapter. Only FollowMarks makes a choice, from a settings member to the mark
 * method that refreshes it.
 */
#include "TQtConfigDialogHost.h"

#include "IKaptorConfigHost.h"

#include <stdexcept>

TQtConfigDialogHost::TQtConfigDialogHost(IKaptorConfigHost& host) : FHost(host) {}

TCaptureSettings& TQtConfigDialogHost::CaptureSettings()
{
    return FHost.CaptureSettings();
}

void TQtConfigDialogHost::FollowMarks(const TSettingRow::TMember& member)
{
    using S = TCaptureSettings;
    using M = TSettingRow::TMember;
    // A member without a branch here ends in the throw, so a further setting with marks needs its
    // own branch.
    if (member == M(&S::ClipbrdAssociated))
        FHost.SetClipBoardMarks();
    else if (member == M(&S::TextFileSave))
        FHost.SetTextSaveMark();
    else if (member == M(&S::PictureSave))
        FHost.SetPicSaveMark();
    else if (member == M(&S::CaptureAreaIndex))
        FHost.SetAreaMarks();
    else if (member == M(&S::SaveFileType))
        FHost.SetFormatMarks();
    else if (member == M(&S::IncludeCursor))
        FHost.SetCursorMark();
    else
        throw std::logic_error("TQtConfigDialogHost: the setting has no marks");
}

void TQtConfigDialogHost::UpdateTrayStateIcon()
{
    FHost.UpdateTrayStateIcon();
}

IMessageBox& TQtConfigDialogHost::PlainMessages()
{
    return FHost.PlainMessages();
}

IWarningQuestion& TQtConfigDialogHost::WarningQuestion()
{
    return FHost.WarningQuestion();
}
