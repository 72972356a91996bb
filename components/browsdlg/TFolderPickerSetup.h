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
};
