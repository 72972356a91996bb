#pragma once

#include "ICaptureRequestTarget.h"
#include "IClipboardListener.h"
#include "IKaptorConfigHost.h"
#include "IMenuMarks.h"
#include "TCaptureRequest.h"
#include "TKaptorEngine.h"
#include "TQtOpenFileDialog.h"
#include "TQtPlainMessageBox.h"
#include "TQtWarningQuestion.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class IErrorReport;
class IHotKey;
class INotifyIconHost;
class QAction;
class QMenu;
class TFolderOpener;
class THelpWindow;
class TImageList;
class TTrayIcon;

// The hidden main window. It owns everything the tool keeps while it runs: the engine's state
// (the settings, the save counter, the next file name), the tray icon with its menu and the two
// tray state pictures. It is never shown; its tray icon is the tool's whole face. The Print
// Screen key and every clipboard change reach the engine through it, and every error that
// leaves one of its handlers goes to the standard error report, after which the tool goes on.
class TKaptorMainForm : public QWidget,
                        public TKaptorEngine,
                        public IKaptorConfigHost,
                        public IMenuMarks,
                        public IClipboardListener,
                        public ICaptureRequestTarget
{
    Q_OBJECT

public:
    // Creates the components, shows the tray icon and runs FormCreate. The ports must outlive
    // the form. Throws only when the components cannot be made (the tray refuses the icon).
    TKaptorMainForm(TEnginePorts ports, IHotKey& hotKey, IErrorReport& errors,
                    std::shared_ptr<INotifyIconHost> trayHost, QWidget* parent = nullptr);
    // Runs FormDestroy when it has not run yet.
    ~TKaptorMainForm() override;

    // Joins the clipboard notifications, takes the Print Screen key, loads the settings, sets
    // the menu marks and the tray picture, checks the save folder and counts the saved files.
    // When the key cannot be had, that is reported once (after start-up) and the rest still
    // runs.
    void FormCreate();
    // Leaves the clipboard notifications, gives the key back and writes the settings. Runs once;
    // errors are reported and the steps after them still run.
    void FormDestroy();
    // The end that comes is a signal's (SIGTERM at a log-out, SIGINT, SIGHUP): FormDestroy then
    // tells its errors on stderr, where no box can hold the end up.
    void EndBySignal() { FEndBySignal = true; }
    // What the destroy handler does that needs no display, for an end the display's loss has
    // forced: out of the clipboard notifications, the settings written (errors on stderr, no
    // box). Safe to run after FormDestroy too.
    void FormDestroyWithoutDisplay() noexcept;

    // The tray shows state image 1 (magenta) in clipboard-linked mode, image 0 (cyan) else.
    void UpdateTrayStateIcon() override;
    // The marks of the tray menu, as TMenuMarks sets them.
    void SetChecked(TMenuItem item, bool checked) override;
    void SetEnabled(TMenuItem item, bool enabled) override;

    // The menu marks that follow each setting (the create handler sets them all; a command
    // that changes a setting sets the marks of that setting).
    // MenuItemClipBoard checked, MenuItemPicSave and MenuItemTextSave enabled.
    void SetClipBoardMarks() override;
    void SetPicSaveMark() override;
    void SetTextSaveMark() override;
    // Exactly one area item checked for 0, 1, 2; any other value leaves the marks as they are.
    void SetAreaMarks() override;
    // Exactly one format item checked for 0, 1, 2; any other value leaves the marks as they are.
    void SetFormatMarks() override;
    void SetCursorMark() override;

    // What the settings dialog works with.
    TCaptureSettings& CaptureSettings() override { return FSettings; }
    // The help command, for the dialog's help button; a missing help file is reported.
    void ShowHelpContents() override;
    IMessageBox& PlainMessages() override { return FPlainMessages; }
    IWarningQuestion& WarningQuestion() override { return FWarningQuestion; }
    IOpenFileDialog& OpenFileDialog() override { return FOpenFileDialog; }

    // Message routing. A press of Print Screen: CaptureScreen.
    void HotKeyPressed();
    // The capture command (kaptor --capture): what a press of Print Screen does, with the area
    // given for this one capture (nullopt: the area of the settings).
    // While another program holds Print Screen, it also remembers that the key is bound to the
    // command, so that later starts say so on stderr only (THeldKeyMemory).
    void CaptureCommand(std::optional<TCaptureArea> area);
    // A request of the command line: a capture, the settings dialog as the menu opens it
    // (brought to the front when it is open already), or the menu's exit
    // (TCaptureRequestDispatch).
    void Command(const TCaptureRequest::TRequest& request);
    void CaptureAsRequested(std::optional<TCaptureArea> area) override { CaptureCommand(area); }
    bool SettingsDialogOpen() const override { return FConfigOpen; }
    void OpenSettingsDialog() override;
    void RaiseSettingsDialog() override;
    void QuitAsRequested() override;
    // A change of the clipboard, while the form is in the notifications: what the engine needs
    // of it, and then the change itself (WMDrawClipboard), each error reported.
    TClipboardNeeds NeedsOfChange() override;
    void ClipboardChanged(TClipboardSnapshot snapshot) override;

    // The tray menu's commands.
    void MenuItemClipBoardClick();
    void MenuItemPicSaveClick();
    void MenuItemTextSaveClick();
    void MenuItemFSClick();
    void MenuItemAWClick();
    void MenuItemCAClick();
    void MenuItemJpegClick();
    void MenuItemBmpClick();
    void MenuItemPngClick();
    void MenuItemCursorClick();
    void MenuItemOpenFolderClick();
    void MenuItemConfigClick();
    void MenuItemHelpClick();
    void MenuItemVersionClick();
    void MenuItemExitClick();

    // The help file shown by the help command: "Kaptor.hlp" beside the executable, or in the
    // data folder of an installed program (TExecutablePaths::HelpFile).
    std::string HelpFilePath();
    // The help window once the help command has opened it, else nullptr.
    THelpWindow* HelpWindow() const { return FHelpWindow.get(); }
    // Whether Print Screen is ours (FormCreate got the key and FormDestroy has not given it
    // back).
    bool HotKeyRegistered() const { return FHotKeyRegistered; }
    // What "保存先フォルダを開く" hands the folder to.
    TFolderOpener& FolderOpener() { return *FFolderOpener; }

    // The components, by the names of the form.
    TTrayIcon* TrayIcon = nullptr;
    QMenu* LBPopupMenu = nullptr;
    TImageList* IconList = nullptr;
    QAction* MenuItemClipBoard = nullptr;
    QAction* N5 = nullptr;
    QAction* MenuItemPicSave = nullptr;
    QAction* MenuItemTextSave = nullptr;
    QAction* N4 = nullptr;
    QAction* MenuItemFS = nullptr;
    QAction* MenuItemAW = nullptr;
    QAction* MenuItemCA = nullptr;
    QAction* N3 = nullptr;
    QAction* MenuItemJpeg = nullptr;
    QAction* MenuItemBmp = nullptr;
    QAction* MenuItemPng = nullptr;
    QAction* N2 = nullptr;
    QAction* MenuItemCursor = nullptr;
    QAction* N6 = nullptr;
    QAction* MenuItemOpenFolder = nullptr;
    QAction* MenuItemConfig = nullptr;
    QAction* MenuItemHelp = nullptr;
    QAction* MenuItemVersion = nullptr;
    QAction* N1 = nullptr;
    QAction* MenuItemExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenu();
    QAction* MenuAction(TMenuItem item) const;
    // A marked item picked: its mark as the user saw it goes to TMenuMarks::Pick.
    void PickMarked(TMenuItem item);
    // Runs a menu command; a setting it changed is written to the settings file at once, so
    // that a crash or a display that goes away loses nothing.
    void RunMenuCommand(void (TKaptorMainForm::*handler)());
    // Runs a handler; an error that leaves it goes to the standard error report, or with
    // toStderr to stderr only.
    template <class THandler> void Guard(THandler&& handler, bool toStderr = false);
    // Reports once the event loop runs, so that start-up is complete before the box waits.
    void ReportLater(const std::string& message, const std::string& advice = {});

    IHotKey& FHotKey;
    IErrorReport& FErrors;
    TQtPlainMessageBox FPlainMessages;
    TQtWarningQuestion FWarningQuestion;
    TQtOpenFileDialog FOpenFileDialog;
    std::unique_ptr<THelpWindow> FHelpWindow;
    TFolderOpener* FFolderOpener = nullptr;
    bool FInClipboardNotifications = false;
    bool FHotKeyRegistered = false;
    // Another program held Print Screen at start.
    bool FHotKeyHeld = false;
    bool FConfigOpen = false;
    bool FSettingsLoaded = false;
    bool FDestroyDone = false;
    bool FEndBySignal = false;
};
