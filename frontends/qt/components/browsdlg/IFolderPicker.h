#pragma once

#include "TBrowseNotification.h"

#include <QString>
#include <functional>

class QWidget;

// Port: the folder picker window that TBrowseDialog drives while it is open.
class IFolderPicker
{
public:
    using TNotify = std::function<void(TBrowseNotification code, const QString& path)>;

    virtual ~IFolderPicker() = default;
    // Shows the picker modally and returns when it closes: true when the user confirmed an
    // item. Meanwhile reports Initialized once, first, then SelectionChanged after every change
    // of the selection (with the item's file-system path, empty when it has none); an
    // exception thrown by notify closes the picker and leaves Run.
    virtual bool Run(const TNotify& notify) = 0;
    // The picker's window, for handlers that want to reach it; may be null.
    virtual QWidget* Window() = 0;
    // Selects the folder of that path and shows it; a path that names no folder in the tree
    // selects nothing.
    virtual void SetSelection(const QString& path) = 0;
    // Puts the text into the status line; an empty text clears it.
    virtual void SetStatusText(const QString& text) = 0;
    // Enables or disables the OK button.
    virtual void EnableOK(bool enable) = 0;
    // After Run returned true: the name the tree shows for the chosen item.
    virtual QString ChosenDisplayName() const = 0;
    // After Run returned true: the chosen item's file-system path, empty when it has none.
    virtual QString ChosenPath() const = 0;
};
