#pragma once

// The system's headers first: <windows.h> names SendMessage a macro for SendMessageW, which
// would rename IViewerChain's method in some files and not in others.
#include <windows.h>
#undef SendMessage

#include "IViewerChain.h"
#include "TClipboardNeeds.h"
#include "TClipboardSnapshot.h"

#include <string>

// What the main window's procedure expects of the Windows back ends it routes messages to
// (platform/windows). A back end that offers these under other names is met by an adapter.

// The clipboard viewer chain and the clipboard's reading, for the main window.
class IWinClipboardWatch
{
public:
    virtual ~IWinClipboardWatch() = default;
    // SetClipboardViewer: the window joins the chain; returns the viewer that was first
    // before (0: none). WM_DRAWCLIPBOARD may arrive before this returns.
    virtual THandle Join(HWND window) = 0;
    // ChangeClipboardChain: the window leaves, its neighbours joined (next: the engine's).
    virtual void Leave(HWND window, THandle next) = 0;
    // What the clipboard holds now, read as the needs say (on WM_DRAWCLIPBOARD).
    virtual TClipboardSnapshot Read(const TClipboardNeeds& needs) = 0;
    // A program asks for a format of our capture that is made on request (WM_RENDERFORMAT).
    virtual void RenderFormat(UINT format) = 0;
    // The window goes while our capture is on the clipboard (WM_RENDERALLFORMATS).
    virtual void RenderAllFormats() = 0;
    // Another copy replaced ours (WM_DESTROYCLIPBOARD).
    virtual void ClipboardLost() = 0;
};

// The Print Screen hot key of the main window: the global atom "KaptorAtom" is its ID.
class IWinHotKey
{
public:
    virtual ~IWinHotKey() = default;
    // Registers VK_SNAPSHOT without modifiers; each press reaches the window as WM_HOTKEY
    // with the atom. Throws the system's error when another program holds the key.
    virtual void Register(HWND window) = 0;
    // Gives the key back; throws the system error when it cannot be removed.
    virtual void Unregister(HWND window) = 0;
    // A WM_HOTKEY's wParam is the atom's value at this moment.
    virtual bool IsHotKey(WPARAM id) = 0;
    // What the user can do when another program holds the key.
    virtual std::string Advice() const = 0;
};
