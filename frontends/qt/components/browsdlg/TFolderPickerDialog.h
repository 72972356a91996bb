#pragma once

#include "IFolderPicker.h"
#include "TFolderPickerSetup.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <exception>
#include <utility>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;
class TFolderTreeFilter;

// The folder picker: a modal dialog with the folder tree of the file system under a root
// folder, a caption line above it, a status line below it (with biStatusText only), and OK
// and Cancel. Every item of this tree is a folder with a file-system path. Hidden folders are
// left out, unless a preselected path leads through one.
class TFolderPickerDialog : public QDialog, public IFolderPicker
{
    Q_OBJECT

public:
    explicit TFolderPickerDialog(const TFolderPickerSetup& setup);

    bool Run(const TNotify& notify) override;
    QWidget* Window() override { return this; }
    void SetSelection(const QString& path) override;
    void SetStatusText(const QString& text) override;
    void EnableOK(bool enable) override;
    QString ChosenDisplayName() const override { return FChosenName; }
    QString ChosenPath() const override { return FChosenPath; }

    // The path of the item selected now, empty when none.
    QString SelectedPath() const;
    // The absolute folder at the top of the tree ("/" for the whole file system).
    QString TopPath() const;
    QTreeView* Tree() const { return FTree; }
    QPushButton* OKButton() const { return FOKButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QLabel* CaptionLine() const { return FCaptionLine; }
    QLabel* StatusLine() const { return FStatusLine; }

    void accept() override;

private:
    void Opened();
    void CurrentChanged(const QModelIndex& current);
    void DirectoryLoaded(const QString& path);
    void Notify(TBrowseNotification code, const QString& path);

    TFolderPickerSetup FSetup;
    QString FRootPath; // absolute and clean; empty: the whole file system
    QFileSystemModel* FModel;
    TFolderTreeFilter* FFilter;
    QTreeView* FTree;
    QLabel* FCaptionLine;
    QLabel* FStatusLine;
    QPushButton* FOKButton;
    QPushButton* FCancelButton;
    TNotify FNotify;
    bool FOpened = false; // Initialized has been reported
    std::exception_ptr FError;
    QString FChosenName;
    QString FChosenPath;
    // The folders whose listing has arrived.
    QSet<QString> FLoaded;
    // A selection still to be scrolled into view, and the folders on its way whose listings
    // have not arrived yet: each one puts rows above it.
    QPersistentModelIndex FReveal;
    QSet<QString> FRevealWaitsFor;
};
