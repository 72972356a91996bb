#pragma once

// The engine first: <windows.h> makes macros of WM_DRAWCLIPBOARD and WM_CHANGECBCHAIN, which
// the engine declares as constants of its own.
// clang-format off
#include "TKaptorEngine.h"
// clang-format on
#include "ICaptureRequestTarget.h"
#include "IErrorReport.h"
#include "IKaptorConfigHost.h"
#include "IMenuMarks.h"
#include "IWinBackEnds.h"
#include "TCaptureRequest.h"
#include "TWinMessageBoxes.h"

#include <memory>
#include <optional>
#include <windows.h>

class TPipeCommandServer;
class TTrayIcon;

// The hidden main window on Windows. It owns what the tool keeps while it runs (the engine's
// state, the tray icon with its menu, the two tray state pictures) and is never shown: a tool
// window (WS_EX_TOOLWINDOW, no taskbar button, no task-switch entry) whose procedure routes
// the hot key, the clipboard viewer chain, the menu's commands and the end of the session.
// Every error that leaves a handler goes to the standard error report and the tool goes on.
class TKaptorMainForm : public TKaptorEngine,
                        public IMenuMarks,
                        public IKaptorConfigHost,
                        public ICaptureRequestTarget
{
public:
    // The tray menu's command IDs (WM_COMMAND), also for programs that drive the menu: the
    // marked items are KFirstMarked + their TMenuItem.
    enum TCommand : UINT
    {
        KFirstMarked = 100,
        CmdOpenFolder = 200,
        CmdConfig,
        CmdHelp,
        CmdVersion,
        CmdExit,
    };
    static constexpr const wchar_t* KClassName = L"TKaptorMainForm";
    // What the command pipe's worker posts for a request it took.
    static constexpr UINT KCommandMessage = WM_APP + 1;

    struct TBackEnds
    {
        IWinClipboardWatch& ClipboardWatch;
        IWinHotKey& HotKey;
    };

    // Makes the window and its components with the tray icon in the tray, then runs
    // FormCreate. Throws std::runtime_error ("タスクトレイにアイコンを登録できません。") when the
    // tray refuses the icon; FormCreate has not run then.
    TKaptorMainForm(TEnginePorts ports, TBackEnds backEnds, IErrorReport& errors,
                    TWinMessageBoxes& boxes);
    // Runs FormDestroy when it has not run yet.
    ~TKaptorMainForm() override;
    TKaptorMainForm(const TKaptorMainForm&) = delete;
    TKaptorMainForm& operator=(const TKaptorMainForm&) = delete;

    HWND Handle() const { return FHandle; }

    // Joins the viewer chain, takes Print Screen (a failure is reported and the rest still
    // runs), loads the settings, sets every mark and the tray picture, checks the save folder
    // and counts the saved files.
    void FormCreate();
    // Leaves the chain, gives the key back and writes the settings; once. Errors are reported
    // and the steps after them still run.
    void FormDestroy();

    void UpdateTrayStateIcon() override;
    void SetChecked(TMenuItem item, bool checked) override;
    void SetEnabled(TMenuItem item, bool enabled) override;
    void FollowMarks(const TSettingRow::TMember& member) override;
    TCaptureSettings& CaptureSettings() override { return FSettings; }
    IMessageBox& PlainMessages() override { return FBoxes; }
    IWarningQuestion& WarningQuestion() override { return FBoxes; }
    void ShowHelpContents() override;

    void MenuItemOpenFolderClick();
    void MenuItemConfigClick();
    void MenuItemHelpClick();
    void MenuItemVersionClick();
    void MenuItemExitClick();
    // A request of kaptor --capture, --settings or --quit, as the tray menu would do it
    // (TCaptureRequestDispatch).
    void Command(const TCaptureRequest::TRequest& request);
    void CaptureAsRequested(std::optional<TCaptureArea> area) override;
    bool SettingsDialogOpen() const override { return FConfigOpen; }
    void OpenSettingsDialog() override { Command(CmdConfig); }
    void RaiseSettingsDialog() override;
    void QuitAsRequested() override { Command(CmdExit); }

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateMenu();
    void Command(UINT id);
    template <class THandler> void Guard(THandler&& handler);
    bool Checked(TMenuItem item) const;

    TBackEnds FBackEnds;
    IErrorReport& FErrors;
    TWinMessageBoxes& FBoxes;
    HWND FHandle = nullptr;
    HMENU LBPopupMenu = nullptr;
    HICON IconList[2] = {};
    HICON FStoredIcon = nullptr;
    std::unique_ptr<TTrayIcon> TrayIcon;
    std::unique_ptr<TPipeCommandServer> FCommands;
    bool FInClipboardNotifications = false;
    // A clipboard change is being read (the clipboard is open).
    bool FReadingClipboard = false;
    bool FHotKeyRegistered = false;
    bool FSettingsLoaded = false;
    bool FDestroyDone = false;
    bool FConfigOpen = false;
};
