#pragma once

#include "IFolderPicker.h"
#include "TBrowseOptions.h"
#include "TFolderPickerSetup.h"
#include "TOKButtonState.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TBrowseDialog;

// An event of the open picker. Wnd is the picker's window; Path the folder concerned; the
// handler may put a status text into ShowText (empty on entry) and a request for the OK
// button into OKButtonState (obsUnchanged on entry).
using TBrowseDialogEvent =
    std::function<void(TBrowseDialog& Sender, QWidget* Wnd, const QString& Path, QString& ShowText,
                       TOKButtonState& OKButtonState)>;

// Makes the picker window for one Execute.
using TFolderPickerFactory =
    std::function<std::unique_ptr<IFolderPicker>(const TFolderPickerSetup& setup)>;

// A folder picker in the manner of the common dialogs: set the properties, call Execute, read
// the chosen folder from Directory. Owned by its form (the QObject parent; when that is a
// widget, the picker opens over it).
class TBrowseDialog : public QObject
{
    Q_OBJECT

public:
    explicit TBrowseDialog(QObject* owner = nullptr);

    // The name shown for the item chosen by the last successful Execute.
    const QString& DisplayName() const { return FDisplayName; }
    // Before Execute: the folder to preselect. After a successful one: the chosen item's
    // file-system path, empty when it has none.
    const QString& Directory() const { return FDirectory; }
    void SetDirectory(const QString& directory) { FDirectory = directory; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption) { FCaption = caption; }
    TBrowseOptions Options() const { return FOptions; }
    void SetOptions(TBrowseOptions options) { FOptions = options; }
    // The folder at the top of the tree; empty: the top of the file system.
    const QString& Root() const { return FRoot; }
    void SetRoot(const QString& root) { FRoot = root; }
    const TBrowseDialogEvent& OnInitialized() const { return FOnInitialized; }
    void SetOnInitialized(TBrowseDialogEvent handler) { FOnInitialized = std::move(handler); }
    const TBrowseDialogEvent& OnSelectionChanged() const { return FOnSelectionChanged; }
    void SetOnSelectionChanged(TBrowseDialogEvent handler)
    {
        FOnSelectionChanged = std::move(handler);
    }

    // The picker's title when there is no caption, and its cancel button, in the owner's words.
    void SetPickerTexts(const QString& title, const QString& cancel)
    {
        FPickerTitle = title;
        FPickerCancelText = cancel;
    }

    // Where the picker window comes from; TFolderPickerDialog unless replaced.
    void SetPickerFactory(TFolderPickerFactory factory) { FPickerFactory = std::move(factory); }

    // Shows the picker modally. True when the user confirmed an item: Directory and
    // DisplayName hold it. False when cancelled: nothing changes. Errors of the picker or of a
    // handler reach the caller with the properties unchanged.
    virtual bool Execute();

    // The path that preselects Directory: "/" keeps its separator, a longer path loses one
    // trailing "/".
    static QString PreselectionPath(const QString& directory);

private:
    void BrowseCallback(IFolderPicker& picker, TBrowseNotification code, const QString& path);

    QString FDisplayName;
    QString FDirectory;
    QString FCaption;
    TBrowseOptions FOptions{TBrowseOption::biReturnOnlyFSDirs};
    QString FRoot;
    TBrowseDialogEvent FOnInitialized;
    TBrowseDialogEvent FOnSelectionChanged;
    TFolderPickerFactory FPickerFactory;
    QString FPickerTitle = TFolderPickerSetup().DefaultTitle;
    QString FPickerCancelText = TFolderPickerSetup().CancelText;
};
