#pragma once

#include "IOpenFileDialog.h"

#include <QString>

class QWidget;

// The settings dialog's open-file part: it keeps its file name between uses, so each browse
// starts from the last file chosen (or from the name it was given).
class TOpenDialog
{
public:
    explicit TOpenDialog(IOpenFileDialog& dialog) : FDialog(dialog) {}

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& filter) { FFilter = filter; }

    // Shows the dialog; true when the user chose a file, which is then the FileName.
    bool Execute(QWidget* parent);

private:
    IOpenFileDialog& FDialog;
    QString FFileName;
    QString FFilter;
};
