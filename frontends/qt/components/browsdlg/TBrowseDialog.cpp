/*
 * Runs a modal folder picker and keeps the confirmed choice. Execute builds the setup from the
 * dialog's fields, gets a picker from the factory and blocks in its Run. While that runs, the
 * picker's notifications come back through BrowseCallback, which passes them to the owner's
 * handlers and applies their answers to the picker.
 */
#include "TBrowseDialog.h"

#include "TFolderPickerDialog.h"

#include <QWidget>

TBrowseDialog::TBrowseDialog(QObject* owner)
    : QObject(owner), FPickerFactory([](const TFolderPickerSetup& setup) {
          return std::unique_ptr<IFolderPicker>(std::make_unique<TFolderPickerDialog>(setup));
      })
{
}

bool TBrowseDialog::Execute()
{
    // The owner serves as the parent window only if it is a widget; otherwise Parent is null.
    const TFolderPickerSetup setup{.Caption = FCaption,
                                   .Root = FRoot,
                                   .Options = FOptions,
                                   .Parent = qobject_cast<QWidget*>(parent()),
                                   .DefaultTitle = FPickerTitle,
                                   .CancelText = FPickerCancelText};
    const std::unique_ptr<IFolderPicker> picker = FPickerFactory(setup);
    IFolderPicker& shown = *picker;
    const bool confirmed = shown.Run([this, &shown](TBrowseNotification code, const QString& path) {
        BrowseCallback(shown, code, path);
    });
    // A cancelled run leaves the name and directory of the previous choice untouched.
    if (!confirmed)
        return false;
    FDisplayName = shown.ChosenDisplayName();
    // FDirectory is input as well as result: the next Execute preselects the folder confirmed
    // here.
    FDirectory = shown.ChosenPath();
    return true;
}

QString TBrowseDialog::PreselectionPath(const QString& directory)
{
    // Drops one trailing slash, so "/home/a/" becomes "/home/a"; the size check keeps the root "/"
    // from becoming empty.
    if (directory.size() > 1 && directory.endsWith(QLatin1Char('/')))
        return directory.chopped(1);
    return directory;
}

void TBrowseDialog::BrowseCallback(IFolderPicker& picker, TBrowseNotification code,
                                   const QString& path)
{
    QString showText;
    // Without a handler's request the OK button keeps its current state.
    TOKButtonState okButtonState = TOKButtonState::obsUnchanged;
    switch (code) {
    case TBrowseNotification::SelectionChanged:
        if (FOnSelectionChanged)
            FOnSelectionChanged(*this, picker.Window(), path, showText, okButtonState);
        break;
    case TBrowseNotification::Initialized: {
        // Directory itself stays as it is; only what preselects it loses the separator.
        QString preselected;
        if (!FDirectory.isEmpty()) {
            preselected = PreselectionPath(FDirectory);
            picker.SetSelection(preselected);
        }
        // The handler runs after the preselection, and gets an empty path when no directory was
        // set.
        if (FOnInitialized)
            FOnInitialized(*this, picker.Window(), preselected, showText, okButtonState);
        break;
    }
    }
    // After every event: the status line shows what the handler left (empty clears it), and
    // the OK button follows the handler's request.
    picker.SetStatusText(showText);
    if (okButtonState == TOKButtonState::obsEnable)
        picker.EnableOK(true);
    else if (okButtonState == TOKButtonState::obsDisable)
        picker.EnableOK(false);
}
