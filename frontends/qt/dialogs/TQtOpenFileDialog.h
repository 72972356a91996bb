#pragma once

#include "IOpenFileDialog.h"

#include <memory>

class QFileDialog;

// The open-file dialog as Qt's own QFileDialog. Qt's own dialog, not the desktop's: its name
// filter ignores letter case, so "*.wav" offers Ding.WAV as well as ding.wav, and that holds
// on every desktop.
class TQtOpenFileDialog : public IOpenFileDialog
{
public:
    std::optional<QString> Execute(QWidget* parent, const QString& startFile,
                                   const QString& nameFilter) override;
    // The dialog Execute shows, ready to exec().
    static std::unique_ptr<QFileDialog> Create(QWidget* parent, const QString& startFile,
                                               const QString& nameFilter);
};
