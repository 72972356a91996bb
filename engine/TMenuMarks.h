#pragma once

#include "IMenuMarks.h"
#include "TCaptureSettings.h"
#include "TSettingRow.h"

#include <vector>

// Which menu marks follow which setting, and what a pick of a marked item does: the one rule
// every front end's tray menu follows.
class TMenuMarks
{
public:
    enum class TState
    {
        Checked,
        Enabled,
    };
    struct TMark
    {
        TMenuItem Item;
        TState State;
        bool On;

        bool operator==(const TMark&) const = default;
    };

    // The marks that follow one setting as it stands. An area or a format number that names
    // none gives no marks: the menu keeps what it shows.
    static std::vector<TMark> Of(const TCaptureSettings& settings,
                                 const TSettingRow::TMember& member);
    // Whether any mark follows the setting (ClipbrdAssociated, PictureSave, TextFileSave,
    // CaptureAreaIndex, SaveFileType, IncludeCursor).
    static bool HasMarks(const TSettingRow::TMember& member);
    // Sets the marks of one setting.
    static void Follow(const TCaptureSettings& settings, const TSettingRow::TMember& member,
                       IMenuMarks& menu);
    // Every mark, as the main window sets them after loading the settings: the link's marks,
    // the tray picture, the two save items, the areas, the formats, the cursor.
    static void FollowAll(const TCaptureSettings& settings, IMenuMarks& menu);
    // The user picked a marked item; checkedNow is its mark as the user saw it. A toggle
    // inverts its mark and the setting follows the new mark (the link also greys or enables
    // the two save items and changes the tray picture); an area or format item checks itself
    // alone in its group and sets its number.
    static void Pick(TMenuItem item, bool checkedNow, TCaptureSettings& settings, IMenuMarks& menu);

private:
    static void Apply(const std::vector<TMark>& marks, IMenuMarks& menu);
};
