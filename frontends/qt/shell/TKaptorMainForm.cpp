#include "TKaptorMainForm.h"

#include "IErrorReport.h"
#include "IHotKey.h"
#include "TCaptureRequestDispatch.h"
#include "TDiskFlusher.h"
#include "TFolderOpener.h"
#include "THeldKeyMemory.h"
#include "THelpWindow.h"
#include "TImageList.h"
#include "TKaptorConfigSequence.h"
#include "TKaptorVersionSequence.h"
#include "TMenuMarks.h"
#include "TTextCatalog.h"
#include "TTrayIcon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

template <class THandler> void TKaptorMainForm::Guard(THandler&& handler, bool toStderr)
{
    std::string message;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = TTextCatalog::Text(TTextId::UnknownError);
    }
    if (toStderr)
        std::fprintf(stderr, "kaptor: %s\n", message.c_str());
    else
        FErrors.Report(message);
}

TKaptorMainForm::TKaptorMainForm(TEnginePorts ports, IHotKey& hotKey, IErrorReport& errors,
                                 std::shared_ptr<INotifyIconHost> trayHost, QWidget* parent)
    : QWidget(parent), TKaptorEngine(ports), FHotKey(hotKey), FErrors(errors)
{
    setObjectName(QStringLiteral("KaptorMainForm"));
    setWindowTitle(QStringLiteral("Kaptor"));
    FFolderOpener = new TFolderOpener(this);

    // The components, as the form holds them before its create handler runs.
    IconList = new TImageList(this);
    IconList->setObjectName(QStringLiteral("IconList"));
    IconList->Add(QPixmap(QStringLiteral(":/kaptor/tray-direct16.png")));
    IconList->Add(QPixmap(QStringLiteral(":/kaptor/tray-linked16.png")));
    CreateMenu();
    TTrayIcon::SetRegisterFailureText(TTextCatalog::Text(TTextId::CannotRegisterIcon));
    TrayIcon = new TTrayIcon(this, std::move(trayHost));
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->Icon().SetPixmap(QPixmap(QStringLiteral(":/kaptor/kaptor32.png")));
    TrayIcon->SetLBPopupMenu(LBPopupMenu);
    TrayIcon->SetRBPopupMenu(LBPopupMenu);
    TrayIcon->SetTipHelp(TTextCatalog::Text(TTextId::TrayTip));
    TrayIcon->SetVisible(true);
    TrayIcon->Loaded();

    // The framework's rule for a failing create handler: the error is reported and the form
    // still comes up. Reported once the loop runs, like every start-up problem.
    try {
        FormCreate();
    } catch (const std::exception& error) {
        ReportLater(error.what());
    } catch (...) {
        ReportLater(TTextCatalog::Text(TTextId::UnknownError));
    }
}

TKaptorMainForm::~TKaptorMainForm()
{
    if (!FDestroyDone) {
        FormDestroy();
    }
}

void TKaptorMainForm::CreateMenu()
{
    LBPopupMenu = new QMenu(this);
    LBPopupMenu->setObjectName(QStringLiteral("LBPopupMenu"));

    struct TItem
    {
        QAction* TKaptorMainForm::*Field;
        const char* Name;
        std::optional<TTextId> Caption; // none: a separator
        bool Checkable;
        bool Checked;
        void (TKaptorMainForm::*Handler)();
    };
    // The items top to bottom, with the marks as the form stores them; the create handler then
    // sets the marks from the settings.
    const TItem items[] = {
        {&TKaptorMainForm::MenuItemClipBoard, "MenuItemClipBoard", TTextId::MenuClipBoard, true,
         false, &TKaptorMainForm::MenuItemClipBoardClick},
        {&TKaptorMainForm::N5, "N5", std::nullopt, false, false, nullptr},
        {&TKaptorMainForm::MenuItemPicSave, "MenuItemPicSave", TTextId::PictureSave, true, true,
         &TKaptorMainForm::MenuItemPicSaveClick},
        {&TKaptorMainForm::MenuItemTextSave, "MenuItemTextSave", TTextId::TextSave, true, true,
         &TKaptorMainForm::MenuItemTextSaveClick},
        {&TKaptorMainForm::N4, "N4", std::nullopt, false, false, nullptr},
        {&TKaptorMainForm::MenuItemFS, "MenuItemFS", TTextId::FullScreen, true, true,
         &TKaptorMainForm::MenuItemFSClick},
        {&TKaptorMainForm::MenuItemAW, "MenuItemAW", TTextId::ActiveWindow, true, false,
         &TKaptorMainForm::MenuItemAWClick},
        {&TKaptorMainForm::MenuItemCA, "MenuItemCA", TTextId::ClientArea, true, false,
         &TKaptorMainForm::MenuItemCAClick},
        {&TKaptorMainForm::N3, "N3", std::nullopt, false, false, nullptr},
        {&TKaptorMainForm::MenuItemJpeg, "MenuItemJpeg", TTextId::MenuJpeg, true, true,
         &TKaptorMainForm::MenuItemJpegClick},
        {&TKaptorMainForm::MenuItemBmp, "MenuItemBmp", TTextId::MenuBmp, true, false,
         &TKaptorMainForm::MenuItemBmpClick},
        {&TKaptorMainForm::MenuItemPng, "MenuItemPng", TTextId::MenuPng, true, false,
         &TKaptorMainForm::MenuItemPngClick},
        {&TKaptorMainForm::N2, "N2", std::nullopt, false, false, nullptr},
        {&TKaptorMainForm::MenuItemCursor, "MenuItemCursor", TTextId::IncludeCursor, true, false,
         &TKaptorMainForm::MenuItemCursorClick},
        {&TKaptorMainForm::N6, "N6", std::nullopt, false, false, nullptr},
        {&TKaptorMainForm::MenuItemOpenFolder, "MenuItemOpenFolder", TTextId::MenuOpenFolder, false,
         false, &TKaptorMainForm::MenuItemOpenFolderClick},
        {&TKaptorMainForm::MenuItemConfig, "MenuItemConfig", TTextId::MenuConfig, false, false,
         &TKaptorMainForm::MenuItemConfigClick},
        {&TKaptorMainForm::MenuItemHelp, "MenuItemHelp", TTextId::MenuHelp, false, false,
         &TKaptorMainForm::MenuItemHelpClick},
        {&TKaptorMainForm::MenuItemVersion, "MenuItemVersion", TTextId::MenuVersion, false, false,
         &TKaptorMainForm::MenuItemVersionClick},
        {&TKaptorMainForm::N1, "N1", std::nullopt, false, false, nullptr},
        {&TKaptorMainForm::MenuItemExit, "MenuItemExit", TTextId::MenuExit, false, false,
         &TKaptorMainForm::MenuItemExitClick},
    };
    for (const TItem& item : items) {
        QAction* action =
            item.Caption
                ? LBPopupMenu->addAction(QString::fromUtf8(TTextCatalog::Text(*item.Caption)))
                : LBPopupMenu->addSeparator();
        action->setObjectName(QString::fromLatin1(item.Name));
        action->setCheckable(item.Checkable);
        action->setChecked(item.Checked);
        this->*item.Field = action;
        if (item.Handler == nullptr) {
            continue;
        }
        const auto handler = item.Handler;
        connect(action, &QAction::triggered, this, [this, action, handler](bool checked) {
            // Qt flips a checkable item's mark before it reports the choice. The handlers set
            // the marks themselves (a toggle inverts its own mark, then the setting follows
            // it), so the mark goes back to where the user saw it first.
            if (action->isCheckable()) {
                action->setChecked(!checked);
            }
            RunMenuCommand(handler);
        });
    }
}

void TKaptorMainForm::RunMenuCommand(void (TKaptorMainForm::*handler)())
{
    // The settings dialog's OK is one of these too: whatever a command changed is written.
    const TCaptureSettings before = FSettings;
    Guard([this, handler] { (this->*handler)(); });
    if (FSettingsLoaded && !FDestroyDone && FSettings != before) {
        Guard([this] { SaveSettingsAfterChange(); });
    }
}

void TKaptorMainForm::ReportLater(const std::string& message, const std::string& advice)
{
    QTimer::singleShot(0, this,
                       [this, message, advice] { FErrors.ReportWithAdvice(message, advice); });
}

// -- Create and destroy -----------------------------------------------------------------------

void TKaptorMainForm::FormCreate()
{
    // X11 has no viewer chain to join: the clipboard port reports every change, and the form
    // takes them from here on. FNextViewer stays 0, there is nobody to pass anything on to.
    FNextViewer = 0;
    FInClipboardNotifications = true;

    // On Linux desktops the desktop itself often holds Print Screen. Without the key the tool
    // is still useful (clipboard-linked mode keeps what the desktop's own screenshot puts on
    // the clipboard), so the failure is reported once and start-up goes on.
    // Once the user has bound the key to the command, the box would come at every log-in for
    // something already dealt with: stderr is enough then.
    try {
        FHotKey.Register([this] { HotKeyPressed(); });
        FHotKeyRegistered = true;
    } catch (const std::exception& error) {
        FHotKeyHeld = true;
        if (THeldKeyMemory(Paths().StateFolder()).CommandSeen())
            FErrors.Note(error.what(), FHotKey.Advice());
        else
            ReportLater(error.what(), FHotKey.Advice());
    }

    FSaveCount = 0;
    LoadSettings();
    FSettingsLoaded = true;
    // The defaults are in force, and the file is not written over: said once, at start.
    if (!SettingsReadProblem().empty()) {
        ReportLater(SettingsReadProblem());
    }
    TMenuMarks::FollowAll(FSettings, *this);
    EnsureSaveFolder();
    RemoveLeftoverTempFiles();
    CountSavedFiles();
}

void TKaptorMainForm::FormDestroy()
{
    if (FDestroyDone) {
        return;
    }
    FDestroyDone = true;
    FInClipboardNotifications = false;
    if (FHotKeyRegistered) {
        FHotKeyRegistered = false;
        // A key that cannot be given back is reported, but the settings are still written:
        // the user's changes would be lost otherwise, and the key goes with the process.
        Guard([this] { FHotKey.Unregister(); }, FEndBySignal);
    }
    // Settings that were never loaded (start-up failed before) must not overwrite the file
    // with the empty state.
    if (FSettingsLoaded) {
        Guard([this] { SaveSettings(); }, FEndBySignal);
    }
}

void TKaptorMainForm::FormDestroyWithoutDisplay() noexcept
{
    FInClipboardNotifications = false;
    if (!FSettingsLoaded) {
        return;
    }
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kaptor: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "kaptor: %s\n", TTextCatalog::Text(TTextId::UnknownError));
    }
    // The saves on their way to the disk are waited for too: the end skips the exit handlers.
    TDiskFlusher::Shared().Drain();
}

void TKaptorMainForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The main window is never shown, so closing it cannot end the tool by Qt's own rule of
    // the last window closed; its closing is what ends the loop.
    QCoreApplication::exit(0);
}

// -- Tray picture and menu marks --------------------------------------------------------------

void TKaptorMainForm::UpdateTrayStateIcon()
{
    IconList->GetIcon(FSettings.ClipbrdAssociated ? 1 : 0, TrayIcon->Icon());
}

void TKaptorMainForm::SetChecked(TMenuItem item, bool checked)
{
    MenuAction(item)->setChecked(checked);
}

void TKaptorMainForm::SetEnabled(TMenuItem item, bool enabled)
{
    MenuAction(item)->setEnabled(enabled);
}

QAction* TKaptorMainForm::MenuAction(TMenuItem item) const
{
    switch (item) {
    case TMenuItem::MenuItemClipBoard:
        return MenuItemClipBoard;
    case TMenuItem::MenuItemPicSave:
        return MenuItemPicSave;
    case TMenuItem::MenuItemTextSave:
        return MenuItemTextSave;
    case TMenuItem::MenuItemFS:
        return MenuItemFS;
    case TMenuItem::MenuItemAW:
        return MenuItemAW;
    case TMenuItem::MenuItemCA:
        return MenuItemCA;
    case TMenuItem::MenuItemJpeg:
        return MenuItemJpeg;
    case TMenuItem::MenuItemBmp:
        return MenuItemBmp;
    case TMenuItem::MenuItemPng:
        return MenuItemPng;
    case TMenuItem::MenuItemCursor:
        return MenuItemCursor;
    }
    throw std::logic_error("TKaptorMainForm::MenuAction: unknown item");
}

void TKaptorMainForm::SetClipBoardMarks()
{
    TMenuMarks::Follow(FSettings, &TCaptureSettings::ClipbrdAssociated, *this);
}

void TKaptorMainForm::SetPicSaveMark()
{
    TMenuMarks::Follow(FSettings, &TCaptureSettings::PictureSave, *this);
}

void TKaptorMainForm::SetTextSaveMark()
{
    TMenuMarks::Follow(FSettings, &TCaptureSettings::TextFileSave, *this);
}

void TKaptorMainForm::SetAreaMarks()
{
    TMenuMarks::Follow(FSettings, &TCaptureSettings::CaptureAreaIndex, *this);
}

void TKaptorMainForm::SetFormatMarks()
{
    TMenuMarks::Follow(FSettings, &TCaptureSettings::SaveFileType, *this);
}

void TKaptorMainForm::SetCursorMark()
{
    TMenuMarks::Follow(FSettings, &TCaptureSettings::IncludeCursor, *this);
}

void TKaptorMainForm::PickMarked(TMenuItem item)
{
    TMenuMarks::Pick(item, MenuAction(item)->isChecked(), FSettings, *this);
}

// -- Routing ----------------------------------------------------------------------------------

void TKaptorMainForm::HotKeyPressed()
{
    Guard([this] { CaptureScreen(); });
}

void TKaptorMainForm::CaptureCommand(std::optional<TCaptureArea> area)
{
    if (FHotKeyHeld) {
        const THeldKeyMemory memory(Paths().StateFolder());
        if (!memory.CommandSeen())
            memory.RememberCommand();
    }
    Guard([this, area] {
        if (area)
            CaptureScreen(*area);
        else
            CaptureScreen();
    });
}

void TKaptorMainForm::Command(const TCaptureRequest::TRequest& request)
{
    TCaptureRequestDispatch::Dispatch(request, *this);
}

void TKaptorMainForm::OpenSettingsDialog()
{
    RunMenuCommand(&TKaptorMainForm::MenuItemConfigClick);
}

void TKaptorMainForm::RaiseSettingsDialog()
{
    if (QWidget* open = QApplication::activeModalWidget()) {
        open->raise();
        open->activateWindow();
    }
}

void TKaptorMainForm::QuitAsRequested()
{
    RunMenuCommand(&TKaptorMainForm::MenuItemExitClick);
}

TClipboardNeeds TKaptorMainForm::NeedsOfChange()
{
    if (!FInClipboardNotifications) {
        return {};
    }
    return ClipboardNeeds();
}

void TKaptorMainForm::ClipboardChanged(TClipboardSnapshot snapshot)
{
    if (FInClipboardNotifications) {
        Guard([this, &snapshot] { TKaptorEngine::ClipboardChanged(std::move(snapshot)); });
    }
}

// -- Menu commands ----------------------------------------------------------------------------

void TKaptorMainForm::MenuItemClipBoardClick()
{
    PickMarked(TMenuItem::MenuItemClipBoard);
}

void TKaptorMainForm::MenuItemPicSaveClick()
{
    PickMarked(TMenuItem::MenuItemPicSave);
}

void TKaptorMainForm::MenuItemTextSaveClick()
{
    PickMarked(TMenuItem::MenuItemTextSave);
}

void TKaptorMainForm::MenuItemCursorClick()
{
    PickMarked(TMenuItem::MenuItemCursor);
}

void TKaptorMainForm::MenuItemFSClick()
{
    PickMarked(TMenuItem::MenuItemFS);
}

void TKaptorMainForm::MenuItemAWClick()
{
    PickMarked(TMenuItem::MenuItemAW);
}

void TKaptorMainForm::MenuItemCAClick()
{
    PickMarked(TMenuItem::MenuItemCA);
}

void TKaptorMainForm::MenuItemJpegClick()
{
    PickMarked(TMenuItem::MenuItemJpeg);
}

void TKaptorMainForm::MenuItemBmpClick()
{
    PickMarked(TMenuItem::MenuItemBmp);
}

void TKaptorMainForm::MenuItemPngClick()
{
    PickMarked(TMenuItem::MenuItemPng);
}

void TKaptorMainForm::MenuItemOpenFolderClick()
{
    // The folder text exactly as stored, handed to the desktop's file manager as a file URL;
    // no shell ever sees it. Without a file manager the user would see nothing at all.
    const std::string folder = FSettings.SaveFileDir;
    FFolderOpener->Open(QString::fromStdString(folder), [this, folder] {
        FErrors.Report(TTextCatalog::Format(TTextId::CannotOpenFolder, {folder}));
    });
}

void TKaptorMainForm::MenuItemConfigClick()
{
    // A second request for the dialog while it is open brings that one to the front.
    FConfigOpen = true;
    struct TClosed
    {
        bool& Open;
        ~TClosed() { Open = false; }
    } closed{FConfigOpen};
    TKaptorConfigSequence::Run(*this);
}

void TKaptorMainForm::MenuItemHelpClick()
{
    if (!FHelpWindow) {
        FHelpWindow = std::make_unique<THelpWindow>();
        FHelpWindow->setWindowIcon(windowIcon());
    }
    FHelpWindow->ShowContents(QString::fromStdString(HelpFilePath()));
}

void TKaptorMainForm::MenuItemVersionClick()
{
    TKaptorVersionSequence::Run();
}

void TKaptorMainForm::ShowHelpContents()
{
    Guard([this] { MenuItemHelpClick(); });
}

void TKaptorMainForm::MenuItemExitClick()
{
    close();
}

std::string TKaptorMainForm::HelpFilePath()
{
    return Paths().HelpFile();
}
