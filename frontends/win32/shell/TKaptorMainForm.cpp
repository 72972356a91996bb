#include "TKaptorMainForm.h"

#include "TCaptureRequestDispatch.h"
#include "TKaptorConfigForm.h"
#include "TMenuMarks.h"
#include "TPipeCommandServer.h"
#include "TTextCatalog.h"
#include "TTrayIcon.h"
#include "TVersionDlg.h"
#include "TWideText.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <shellapi.h>
#include <shlwapi.h>
#include <stdexcept>
#include <utility>

namespace {

std::wstring T(TTextId id)
{
    return TWideText::FromUtf8(TTextCatalog::Text(id));
}

HICON LoadIconResource(const wchar_t* name, int size)
{
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

UINT MarkedId(TMenuItem item)
{
    return TKaptorMainForm::KFirstMarked + static_cast<UINT>(item);
}

} // namespace

TKaptorMainForm::TKaptorMainForm(TEnginePorts ports, TBackEnds backEnds, IErrorReport& errors,
                                 TWinMessageBoxes& boxes)
    : TKaptorEngine(ports), FBackEnds(backEnds), FErrors(errors), FBoxes(boxes)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = KClassName;
    windowClass.hIcon = LoadIconResource(L"MAINICON", 32);
    RegisterClassExW(&windowClass);
    // Never shown; a tool window has no taskbar button and no entry in the task switcher.
    FHandle = CreateWindowExW(WS_EX_TOOLWINDOW, KClassName, L"Kaptor", WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, instance, this);
    if (FHandle == nullptr)
        throw std::runtime_error(TTextCatalog::Text(TTextId::CannotRegisterIcon));
    FBoxes.SetOwner(nullptr);

    // The components, as the form stores them: the menu, the two state pictures, and the tray
    // icon with the stored picture in the tray.
    CreateMenu();
    const int small = GetSystemMetrics(SM_CXSMICON);
    IconList[0] = LoadIconResource(L"TRAYDIRECT", small);
    IconList[1] = LoadIconResource(L"TRAYLINKED", small);
    FStoredIcon = LoadIconResource(L"MAINICON", small);
    TrayIcon =
        std::make_unique<TTrayIcon>(FHandle, TTextCatalog::Text(TTextId::CannotRegisterIcon));
    TrayIcon->SetIcon(FStoredIcon);
    TrayIcon->LBPopupMenu = LBPopupMenu;
    TrayIcon->RBPopupMenu = LBPopupMenu;
    TrayIcon->SetTipHelp(T(TTextId::TrayTip));
    TrayIcon->SetVisible(true);

    FormCreate();
}

TKaptorMainForm::~TKaptorMainForm()
{
    FormDestroy();
    TrayIcon.reset();
    if (FHandle != nullptr) {
        SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
    if (LBPopupMenu != nullptr)
        DestroyMenu(LBPopupMenu);
    for (HICON icon : {IconList[0], IconList[1], FStoredIcon}) {
        if (icon != nullptr)
            DestroyIcon(icon);
    }
}

void TKaptorMainForm::CreateMenu()
{
    struct TItem
    {
        UINT Id;
        std::optional<TTextId> Caption; // none: a separator
        bool Checked;
    };
    using I = TMenuItem;
    // Top to bottom, with the marks as the form stores them; the create handler then sets the
    // marks from the settings.
    const TItem items[] = {
        {MarkedId(I::MenuItemClipBoard), TTextId::MenuClipBoard, false},
        {0, std::nullopt, false},
        {MarkedId(I::MenuItemPicSave), TTextId::PictureSave, true},
        {MarkedId(I::MenuItemTextSave), TTextId::TextSave, true},
        {0, std::nullopt, false},
        {MarkedId(I::MenuItemFS), TTextId::FullScreen, true},
        {MarkedId(I::MenuItemAW), TTextId::ActiveWindow, false},
        {MarkedId(I::MenuItemCA), TTextId::ClientArea, false},
        {0, std::nullopt, false},
        {MarkedId(I::MenuItemJpeg), TTextId::MenuJpeg, true},
        {MarkedId(I::MenuItemBmp), TTextId::MenuBmp, false},
        {MarkedId(I::MenuItemPng), TTextId::MenuPng, false},
        {0, std::nullopt, false},
        {MarkedId(I::MenuItemCursor), TTextId::IncludeCursor, false},
        {0, std::nullopt, false},
        {CmdOpenFolder, TTextId::MenuOpenFolder, false},
        {CmdConfig, TTextId::MenuConfig, false},
        {CmdHelp, TTextId::MenuHelp, false},
        {CmdVersion, TTextId::MenuVersion, false},
        {0, std::nullopt, false},
        {CmdExit, TTextId::MenuExit, false},
    };
    LBPopupMenu = CreatePopupMenu();
    for (const TItem& item : items) {
        if (!item.Caption) {
            AppendMenuW(LBPopupMenu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        AppendMenuW(LBPopupMenu, MF_STRING | (item.Checked ? MF_CHECKED : MF_UNCHECKED), item.Id,
                    T(*item.Caption).c_str());
    }
}

template <class THandler> void TKaptorMainForm::Guard(THandler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        FErrors.Report(error.what());
    } catch (...) {
        FErrors.Report(TTextCatalog::Text(TTextId::UnknownError));
    }
}

// -- Create and destroy -----------------------------------------------------------------------

void TKaptorMainForm::FormCreate()
{
    // Clipboard messages that come before the settings are loaded find the link off.
    FInClipboardNotifications = true;
    Guard([this] { FNextViewer = FBackEnds.ClipboardWatch.Join(FHandle); });
    // Without Print Screen the tool is still of use (the clipboard-linked mode), so the
    // failure is reported once start-up is done, and start-up goes on.
    std::optional<std::string> keyFailure;
    try {
        FBackEnds.HotKey.Register(FHandle);
        FHotKeyRegistered = true;
    } catch (const std::exception& error) {
        keyFailure = error.what();
    }
    FSaveCount = 0;
    Guard([this] {
        LoadSettings();
        FSettingsLoaded = true;
        TMenuMarks::FollowAll(FSettings, *this);
        EnsureSaveFolder();
        RemoveLeftoverTempFiles();
        CountSavedFiles();
    });
    // The commands of kaptor --capture, --settings and --quit; without them the tool still runs.
    Guard([this] {
        FCommands = std::make_unique<TPipeCommandServer>(FHandle, KCommandMessage);
        if (!FCommands->Listening())
            FErrors.Note(FCommands->Problem(), {});
    });
    if (keyFailure)
        FErrors.ReportWithAdvice(*keyFailure, FBackEnds.HotKey.Advice());
}

void TKaptorMainForm::FormDestroy()
{
    if (FDestroyDone)
        return;
    FDestroyDone = true;
    FInClipboardNotifications = false;
    FCommands.reset();
    Guard([this] { FBackEnds.ClipboardWatch.Leave(FHandle, FNextViewer); });
    if (FHotKeyRegistered) {
        FHotKeyRegistered = false;
        // A key that cannot be given back is reported, but the settings are still written:
        // the user's changes would be lost otherwise, and the key goes with the process.
        Guard([this] { FBackEnds.HotKey.Unregister(FHandle); });
    }
    // Settings never loaded must not overwrite the file with the empty state.
    if (FSettingsLoaded)
        Guard([this] { SaveSettings(); });
}

// -- Tray picture and menu marks --------------------------------------------------------------

void TKaptorMainForm::UpdateTrayStateIcon()
{
    TrayIcon->SetIcon(IconList[FSettings.ClipbrdAssociated ? 1 : 0]);
}

void TKaptorMainForm::SetChecked(TMenuItem item, bool checked)
{
    CheckMenuItem(LBPopupMenu, MarkedId(item),
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void TKaptorMainForm::SetEnabled(TMenuItem item, bool enabled)
{
    EnableMenuItem(LBPopupMenu, MarkedId(item), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool TKaptorMainForm::Checked(TMenuItem item) const
{
    return (GetMenuState(LBPopupMenu, MarkedId(item), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void TKaptorMainForm::FollowMarks(const TSettingRow::TMember& member)
{
    TMenuMarks::Follow(FSettings, member, *this);
}

// -- Routing ----------------------------------------------------------------------------------

LRESULT CALLBACK TKaptorMainForm::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<TKaptorMainForm*>(create->lpCreateParams)->FHandle = window;
    }
    auto* self = reinterpret_cast<TKaptorMainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->WndProc(message, wParam, lParam);
}

LRESULT TKaptorMainForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HOTKEY:
        // The atom is looked up anew for every press; then the standard handling.
        if (FBackEnds.HotKey.IsHotKey(wParam))
            Guard([this] { CaptureScreen(); });
        break;
    case WM_DRAWCLIPBOARD:
        if (!FInClipboardNotifications)
            return 0;
        if (FReadingClipboard) {
            // Sent while our read waits for an owner that renders a format on request (Wine's
            // clipboard does so for every copy of an X11 program): nobody changes the clipboard
            // while we hold it open, so this change is the one being read. A second read here
            // would close the clipboard under the first, which would then read nothing and
            // save an empty file; the change is only passed on along the chain.
            Guard([this] { PassClipboardChangeOn(); });
            return 0;
        }
        Guard([this] {
            TClipboardSnapshot snapshot;
            {
                FReadingClipboard = true;
                const struct TDone
                {
                    bool& Reading;
                    ~TDone() { Reading = false; }
                } done{FReadingClipboard};
                snapshot = FBackEnds.ClipboardWatch.Read(ClipboardNeeds());
            }
            ClipboardChanged(std::move(snapshot));
        });
        return 0;
    case KCommandMessage:
        if (const auto request = TPipeCommandServer::RequestOf(wParam))
            Command(*request);
        return 0;
    case WM_RENDERFORMAT:
        Guard([this, wParam] { FBackEnds.ClipboardWatch.RenderFormat(static_cast<UINT>(wParam)); });
        return 0;
    case WM_RENDERALLFORMATS:
        Guard([this] { FBackEnds.ClipboardWatch.RenderAllFormats(); });
        return 0;
    case WM_DESTROYCLIPBOARD:
        FBackEnds.ClipboardWatch.ClipboardLost();
        return 0;
    case WM_CHANGECBCHAIN:
        Guard([this, wParam, lParam] {
            WMChangeCBChain(static_cast<THandle>(wParam), static_cast<THandle>(lParam));
        });
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && lParam == 0) {
            Command(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends and takes the process with it: the settings are written now.
        if (wParam)
            FormDestroy();
        return 0;
    case WM_CLOSE:
        // The destroy handler runs while the window still exists: the hot key and the viewer
        // chain are the window's, and go with it.
        FormDestroy();
        DestroyWindow(FHandle);
        return 0;
    case WM_DESTROY:
        FHandle = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}

void TKaptorMainForm::Command(UINT id)
{
    const TCaptureSettings before = FSettings;
    if (id >= KFirstMarked && id <= MarkedId(TMenuItem::MenuItemCursor)) {
        const auto item = static_cast<TMenuItem>(id - KFirstMarked);
        Guard([this, item] { TMenuMarks::Pick(item, Checked(item), FSettings, *this); });
    } else {
        switch (id) {
        case CmdOpenFolder:
            Guard([this] { MenuItemOpenFolderClick(); });
            break;
        case CmdConfig:
            Guard([this] { MenuItemConfigClick(); });
            break;
        case CmdHelp:
            Guard([this] { MenuItemHelpClick(); });
            break;
        case CmdVersion:
            Guard([this] { MenuItemVersionClick(); });
            break;
        case CmdExit:
            MenuItemExitClick();
            return;
        default:
            return;
        }
    }
    // A setting a command changed is written at once, so that a crash loses nothing.
    if (FSettingsLoaded && !FDestroyDone && FSettings != before)
        Guard([this] { SaveSettings(); });
}

// -- Menu commands ----------------------------------------------------------------------------

void TKaptorMainForm::Command(const TCaptureRequest::TRequest& request)
{
    TCaptureRequestDispatch::Dispatch(request, *this);
}

void TKaptorMainForm::CaptureAsRequested(std::optional<TCaptureArea> area)
{
    Guard([this, area] {
        if (area)
            CaptureScreen(*area);
        else
            CaptureScreen();
    });
}

void TKaptorMainForm::RaiseSettingsDialog()
{
    if (const HWND open = GetLastActivePopup(FHandle); open != FHandle)
        SetForegroundWindow(open);
}

void TKaptorMainForm::MenuItemOpenFolderClick()
{
    // The folder text exactly as stored; the shell's answer is not looked at.
    ShellExecuteW(FHandle, L"open", TWideText::FromUtf8(FSettings.SaveFileDir).c_str(), nullptr,
                  nullptr, SW_SHOW);
}

void TKaptorMainForm::MenuItemConfigClick()
{
    // The menu's item while the dialog is open (the tray still answers under a modal dialog)
    // brings that one to the front, as a second request does.
    if (FConfigOpen) {
        RaiseSettingsDialog();
        return;
    }
    FConfigOpen = true;
    struct TClosed
    {
        bool& Open;
        ~TClosed() { Open = false; }
    } closed{FConfigOpen};
    TKaptorConfigForm::Run(*this, FHandle);
}

void TKaptorMainForm::MenuItemHelpClick()
{
    ShowHelpContents();
}

void TKaptorMainForm::ShowHelpContents()
{
    // Windows 10 has no WinHelp: the help file is HTML, shown by the default web browser. A
    // .hlp file handed to the shell would go to the WinHelp stub, so the file's address is
    // given to the command that opens http addresses.
    std::wstring file = TWideText::FromUtf8(Paths().HelpFile());
    std::replace(file.begin(), file.end(), L'/', L'\\');
    wchar_t url[4096] = {};
    DWORD length = static_cast<DWORD>(std::size(url));
    if (FAILED(UrlCreateFromPathW(file.c_str(), url, &length, 0)))
        return;
    wchar_t command[4096] = {};
    DWORD size = static_cast<DWORD>(std::size(command));
    if (FAILED(
            AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, L"http", L"open", command, &size))) {
        ShellExecuteW(FHandle, L"open", url, nullptr, nullptr, SW_SHOW);
        return;
    }
    std::wstring line = command;
    const std::size_t mark = line.find(L"%1");
    if (mark == std::wstring::npos)
        line += L" \"" + std::wstring(url) + L"\"";
    else
        line.replace(mark, 2, url);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

void TKaptorMainForm::MenuItemVersionClick()
{
    TVersionDlg::Run(FHandle);
}

void TKaptorMainForm::MenuItemExitClick()
{
    PostMessageW(FHandle, WM_CLOSE, 0, 0);
}
