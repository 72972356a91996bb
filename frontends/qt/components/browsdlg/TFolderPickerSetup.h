#pragma once

#include "TBrowseOptions.h"

#include <QString>

class QWidget;

// What a folder picker is opened with.
struct TFolderPickerSetup
{
    QString Caption;           // text above the tree, and the window title when not empty
    QString Root;              // top of the tree; empty or no folder: the file system's top
    TBrowseOptions Options;    // biReturnOnlyFSDirs and biStatusText change the picker
    QWidget* Parent = nullptr; // the window it opens over
    // The owner's words for the window title without a caption and for the cancel button.
    QString DefaultTitle = QStringLiteral("Browse for Folder");
    QString CancelText = QStringLiteral("Cancel");
};
