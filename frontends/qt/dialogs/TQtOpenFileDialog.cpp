/*
 * Create sets up the file dialog; Execute runs it and gives the first selected file, or nullopt
 * when the user cancels.
 */
#include "TQtOpenFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::unique_ptr<QFileDialog> TQtOpenFileDialog::Create(QWidget* parent, const QString& startFile,
                                                       const QString& nameFilter)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // Qt wants this option set before the dialog's other properties.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Like the classic open dialog without "file must exist": a typed name is taken as it is.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter);
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    // With "/gone/ding.wav" and no such folder, the dialog keeps its own directory but still
    // proposes "ding.wav".
    if (!startFile.isEmpty()) {
        const QFileInfo start(startFile);
        if (start.absoluteDir().exists())
            dialog->setDirectory(start.absolutePath());
        dialog->selectFile(start.fileName());
    }
    return dialog;
}

std::optional<QString> TQtOpenFileDialog::Execute(QWidget* parent, const QString& startFile,
                                                  const QString& nameFilter)
{
    const std::unique_ptr<QFileDialog> dialog = Create(parent, startFile, nameFilter);
    // Accepting with nothing selected counts as cancelling, which keeps constFirst off an empty
    // list.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}
