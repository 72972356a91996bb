#pragma once

#include <functional>
#include <string>
#include <windows.h>

// The shell's folder picker (SHBrowseForFolderW) as a component: set the properties, Execute,
// read Directory. The picker preselects Directory (a trailing "\" dropped, except on a drive's
// root), shows Caption above the tree, and lets the two events set its status line and the
// state of its OK button. Every identifier list and buffer comes from the shell's allocator
// and goes back to it. Knows nothing of Kaptor.
class TBrowseDialog
{
public:
    enum TBrowseOption : unsigned
    {
        biBrowseForComputer = 1u << 0,
        biBrowseForPrinter = 1u << 1,
        biDontGoBelowDomain = 1u << 2,
        biReturnFSAncestors = 1u << 3,
        biReturnOnlyFSDirs = 1u << 4,
        biStatusText = 1u << 5,
    };
    enum class TOKButtonState
    {
        obsUnchanged,
        obsEnable,
        obsDisable,
    };
    // Sender's picker window, the path of the event, and in and out: the status text (empty
    // on entry) and the OK button's request (obsUnchanged on entry).
    using TBrowseDialogEvent =
        std::function<void(HWND picker, const std::wstring& path, std::wstring& showText,
                           TOKButtonState& okButtonState)>;

    // Owner: the window the picker is modal to (with every other window of the thread).
    explicit TBrowseDialog(HWND owner = nullptr) : FOwner(owner) {}

    // Shows the picker; true when the user confirmed an item, whose path (empty for an item
    // outside the file system) is then in Directory and its name in DisplayName. Throws
    // std::runtime_error when the shell cannot give what the picker needs.
    bool Execute();

    // The shell flags of a set of options.
    static UINT ShellFlags(unsigned options);
    // What the picker preselects for a Directory.
    static std::wstring Preselection(const std::wstring& directory);

    std::wstring DisplayName;
    std::wstring Directory;
    std::wstring Caption;
    unsigned Options = biReturnOnlyFSDirs;
    std::wstring Root;
    TBrowseDialogEvent OnInitialized;
    TBrowseDialogEvent OnSelectionChanged;

private:
    static int CALLBACK BrowseCallbackProc(HWND picker, UINT code, LPARAM value, LPARAM user);

    HWND FOwner;
};
