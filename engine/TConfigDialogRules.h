#pragma once

#include "IConfigDialogHost.h"
#include "IConfigDialogView.h"
#include "TSettingRow.h"

#include <string>

// What the settings dialog decides, for every front end: how it is filled from the settings,
// which controls its two rules enable, and what OK takes back after the folder and sound-file
// checks, with the menu marks of each value taken.
class TConfigDialogRules
{
public:
    // The JPEG quality field's range.
    static constexpr int KMinQuality = 1;
    static constexpr int KMaxQuality = 100;

    // Fills every control from the settings, rules A and B applied, and the open-file dialog's
    // start file.
    static void Fill(IConfigDialogView& view, const TCaptureSettings& settings);
    // Rule A: the two save boxes are enabled exactly when the link is on; marks untouched.
    static void CaptureCheck1Click(IConfigDialogView& view);
    // Rule B, by the file format alone: JPEG enables the quality and greys 24-bit BMP, BMP
    // the reverse, PNG greys both, no selection changes nothing.
    static void RadioGroupSave1Click(IConfigDialogView& view);
    // After OK: the save folder (created after asking when missing, else the old one kept,
    // with the messages in order), then every value in the table's order with its marks, the
    // sound file only when it names a .wav file, and the tray picture last.
    static void TakeBack(IConfigDialogView& view, IConfigDialogHost& host);

    // What a radio group of count items shows for a stored index: the last item for a larger
    // one, -1 (none) for a negative one.
    static int ShownIndex(int stored, int count);
    // What the quality field shows for a stored value.
    static int ShownQuality(int stored);
    // The extension of a file name: from the last "." after the last folder separator, empty
    // when none.
    static std::string ExtractFileExt(const std::string& fileName);
    // The sound-file check: the extension, its ASCII letters lower-cased, is ".wav".
    static bool IsWaveFileName(const std::string& fileName);

private:
    struct TBinding
    {
        TSettingRow::TMember Member;
        void (*Fill)(IConfigDialogView& view, const TCaptureSettings& settings);
        void (*TakeBack)(IConfigDialogView& view, IConfigDialogHost& host);
    };
    // The binding of a row; throws std::logic_error for a row the dialog does not show.
    static const TBinding& BindingOf(const TSettingRow& row);
    static void TakeBackSaveFolder(IConfigDialogView& view, IConfigDialogHost& host);
    static void TakeBackWavFile(IConfigDialogView& view, IConfigDialogHost& host);
};
