/*
 * Keeps the last check mark and greyed state set for each tray item, and a text log of the calls
 * that set them or refresh the icon; the constructor fills its marks directly, so the log starts
 * empty.
 */
#pragma once

#include "IMenuMarks.h"

#include <map>
#include <string>
#include <vector>

// The tray menu as marks and greyed states, starting as the form data has them, and a log of
// every call in order.
class TFakeMenuMarks : public IMenuMarks
{
public:
    TFakeMenuMarks()
    {
        using I = TMenuItem;
        for (const I item :
             {I::MenuItemPicSave, I::MenuItemTextSave, I::MenuItemFS, I::MenuItemJpeg})
            FChecked[item] = true;
    }
    void SetChecked(TMenuItem item, bool checked) override
    {
        FChecked[item] = checked;
        // The mark is written as a number: ticking item 3 logs "Checked 3=1", clearing it "Checked
        // 3=0".
        FLog.push_back("Checked " + std::to_string(static_cast<int>(item)) + "=" +
                       std::to_string(checked));
    }
    void SetEnabled(TMenuItem item, bool enabled) override
    {
        FEnabled[item] = enabled;
        FLog.push_back("Enabled " + std::to_string(static_cast<int>(item)) + "=" +
                       std::to_string(enabled));
    }
    void UpdateTrayStateIcon() override { FLog.push_back("UpdateTrayStateIcon"); }

    bool Checked(TMenuItem item) const
    {
        const auto found = FChecked.find(item);
        return found != FChecked.end() && found->second;
    }
    bool Enabled(TMenuItem item) const
    {
        const auto found = FEnabled.find(item);
        // An item never set counts as enabled, whereas Checked takes one as unticked.
        return found == FEnabled.end() || found->second;
    }

    std::map<TMenuItem, bool> FChecked;
    std::map<TMenuItem, bool> FEnabled;
    std::vector<std::string> FLog;
};
