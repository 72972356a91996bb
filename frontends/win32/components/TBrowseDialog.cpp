/*
 * Shows the shell's folder picker and brings back the item the user confirmed. Execute gathers
 * what the picker needs (root list, name buffer, flags), disables the thread's other windows while
 * it is open, then copies the results out. While the picker runs, it calls BrowseCallbackProc,
 * which finds the object again through the pointer passed in lParam, preselects Directory and lets
 * the two events set the status text and the OK button. The shell's allocator is obtained first
 * and released last, because the item lists and the buffer go back through it.
 */
#include "TBrowseDialog.h"

#include <memory>
#include <shlobj.h>
#include <stdexcept>
#include <vector>

namespace {

// Releases a COM interface once.
struct TRelease
{
    void operator()(IUnknown* unknown) const { unknown->Release(); }
};

// Disables the thread's visible enabled top-level windows for as long as it lives, and
// enables them and the window that was active again at its end.
class TTaskWindowsDisabled
{
public:
    // The active window is noted before any window is disabled, since disabling can move the
    // activation.
    TTaskWindowsDisabled() : FActive(GetActiveWindow())
    {
        EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this));
    }
    // The windows are enabled before the old one is activated, so that it can take input again at
    // once.
    ~TTaskWindowsDisabled()
    {
        for (HWND window : FDisabled)
            EnableWindow(window, TRUE);
        if (FActive != nullptr)
            SetActiveWindow(FActive);
    }
    TTaskWindowsDisabled(const TTaskWindowsDisabled&) = delete;
    TTaskWindowsDisabled& operator=(const TTaskWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK Disable(HWND window, LPARAM self)
    {
        // A window that was already disabled is not recorded, so the destructor leaves it
        // disabled.
        if (IsWindowVisible(window) && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            reinterpret_cast<TTaskWindowsDisabled*>(self)->FDisabled.push_back(window);
        }
        return TRUE;
    }
    HWND FActive;
    std::vector<HWND> FDisabled;
};

} // namespace

UINT TBrowseDialog::ShellFlags(unsigned options)
{
    // The position in this table is the bit number in TBrowseOption, so the two orders must stay
    // the same. Options 17 (bits 0 and 4) gives BIF_BROWSEFORCOMPUTER and BIF_RETURNONLYFSDIRS;
    // bits above 5 are ignored.
    static constexpr UINT KFlags[] = {BIF_BROWSEFORCOMPUTER, BIF_BROWSEFORPRINTER,
                                      BIF_DONTGOBELOWDOMAIN, BIF_RETURNFSANCESTORS,
                                      BIF_RETURNONLYFSDIRS,  BIF_STATUSTEXT};
    UINT flags = 0;
    for (unsigned bit = 0; bit < std::size(KFlags); ++bit) {
        if (options & (1u << bit))
            flags |= KFlags[bit];
    }
    return flags;
}

// The length test also keeps back() away from an empty string. Only one backslash is dropped.
std::wstring TBrowseDialog::Preselection(const std::wstring& directory)
{
    // C:\ keeps its backslash; C:\Data\ loses it.
    if (directory.size() > 3 && directory.back() == L'\\')
        return directory.substr(0, directory.size() - 1);
    return directory;
}

bool TBrowseDialog::Execute()
{
    // Without an allocator the caller gets false, the same answer as for a cancelled picker.
    IMalloc* rawMalloc = nullptr;
    if (FAILED(SHGetMalloc(&rawMalloc)) || rawMalloc == nullptr)
        return false;
    const std::unique_ptr<IMalloc, TRelease> allocator(rawMalloc);
    const auto freeList = [&](LPITEMIDLIST list) {
        if (list != nullptr)
            allocator->Free(list);
    };
    // Declared outside the block because the picker reads the list through pidlRoot. A null root
    // means the desktop.
    std::unique_ptr<ITEMIDLIST, decltype(freeList)> root(nullptr, freeList);
    if (!Root.empty()) {
        IShellFolder* rawDesktop = nullptr;
        if (FAILED(SHGetDesktopFolder(&rawDesktop)) || rawDesktop == nullptr)
            throw std::runtime_error("TBrowseDialog: SHGetDesktopFolder Failed.");
        const std::unique_ptr<IShellFolder, TRelease> desktop(rawDesktop);
        std::wstring rootText = Root;
        LPITEMIDLIST parsed = nullptr;
        // A root that cannot be parsed puts the desktop at the top.
        if (SUCCEEDED(desktop->ParseDisplayName(FOwner, nullptr, rootText.data(), nullptr, &parsed,
                                                nullptr)))
            root.reset(parsed);
    }
    // The buffer serves twice: the picker writes the item's name into it, then the path replaces
    // that name.
    auto* name = static_cast<wchar_t*>(allocator->Alloc(MAX_PATH * sizeof(wchar_t)));
    if (name == nullptr)
        throw std::runtime_error("TBrowseDialog: ppmem.Alloc Failed.");
    const auto freeName = [&](wchar_t* buffer) { allocator->Free(buffer); };
    const std::unique_ptr<wchar_t, decltype(freeName)> nameBuffer(name, freeName);
    name[0] = L'\0';

    BROWSEINFOW info{};
    info.hwndOwner = FOwner;
    info.pidlRoot = root.get();
    info.pszDisplayName = name;
    info.lpszTitle = Caption.c_str();
    info.ulFlags = ShellFlags(Options);
    info.lpfn = BrowseCallbackProc;
    info.lParam = reinterpret_cast<LPARAM>(this);
    LPITEMIDLIST chosen = nullptr;
    {
        // The picker's own window does not exist yet when the windows are collected, so it stays
        // enabled.
        const TTaskWindowsDisabled modal;
        chosen = SHBrowseForFolderW(&info);
    }
    // After a cancel, Directory and DisplayName keep their former values.
    if (chosen == nullptr)
        return false;
    const std::unique_ptr<ITEMIDLIST, decltype(freeList)> chosenList(chosen, freeList);
    // The name has to be copied first, because the next call overwrites the buffer.
    DisplayName = name;
    Directory = SHGetPathFromIDListW(chosen, name) ? std::wstring(name) : std::wstring();
    return true;
}

int CALLBACK TBrowseDialog::BrowseCallbackProc(HWND picker, UINT code, LPARAM value, LPARAM user)
{
    auto* self = reinterpret_cast<TBrowseDialog*>(user);
    if (self == nullptr)
        return 0;
    std::wstring showText;
    TOKButtonState okButtonState = TOKButtonState::obsUnchanged;
    if (code == BFFM_SELCHANGED) {
        std::vector<wchar_t> path(513, L'\0');
        if (!SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(value), path.data()))
            path[0] = L'\0';
        if (self->OnSelectionChanged)
            self->OnSelectionChanged(picker, path.data(), showText, okButtonState);
    } else if (code == BFFM_INITIALIZED) {
        std::wstring path;
        if (!self->Directory.empty()) {
            path = Preselection(self->Directory);
            // TRUE tells the picker that lParam is a path and not an item list.
            SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
        }
        if (self->OnInitialized)
            self->OnInitialized(picker, path, showText, okButtonState);
    }
    // Sent after each notification, so a handler that leaves showText empty clears the status
    // line.
    SendMessageW(picker, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(showText.c_str()));
    if (okButtonState == TOKButtonState::obsEnable)
        SendMessageW(picker, BFFM_ENABLEOK, 0, 1);
    else if (okButtonState == TOKButtonState::obsDisable)
        SendMessageW(picker, BFFM_ENABLEOK, 0, 0);
    return 0;
}
