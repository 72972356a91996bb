/*
 * Forwards the main window's calls to the clipboard, the viewer chain and the hot key. Until Join
 * has made the clipboard, Read gives an empty snapshot and the render and loss notices do nothing,
 * while WritePicture throws.
 */
#include "TWinBackEnds.h"

#include "TKaptorError.h"
#include "TTextCatalog.h"

THandle TWinBackEnds::Join(HWND window)
{
    FClipboard.emplace(window);
    return FChain.Join(window);
}

void TWinBackEnds::Leave(HWND window, THandle next)
{
    FChain.Leave(window, next);
}

TClipboardSnapshot TWinBackEnds::Read(const TClipboardNeeds& needs)
{
    return FClipboard ? FClipboard->Read(needs) : TClipboardSnapshot{};
}

void TWinBackEnds::RenderFormat(UINT format)
{
    if (FClipboard)
        FClipboard->RenderFormat(format);
}

void TWinBackEnds::RenderAllFormats()
{
    if (FClipboard)
        FClipboard->RenderAllFormats();
}

void TWinBackEnds::ClipboardLost()
{
    if (FClipboard)
        FClipboard->ClipboardLost();
}

void TWinBackEnds::Register(HWND window)
{
    const int id = FHotKey.Id();
    // The id is copied into the callback, and SendMessageW returns only once the window has
    // handled the press.
    FHotKey.Register([window, id] { SendMessageW(window, WM_HOTKEY, static_cast<WPARAM>(id), 0); });
}

void TWinBackEnds::Unregister(HWND)
{
    FHotKey.Unregister();
}

bool TWinBackEnds::IsHotKey(WPARAM id)
{
    // An id of 0 counts as no hot key and matches nothing.
    return FHotKey.Id() != 0 && id == static_cast<WPARAM>(FHotKey.Id());
}

void TWinBackEnds::WritePicture(std::shared_ptr<const TPicture> picture)
{
    if (!FClipboard)
        throw TKaptorError(TTextCatalog::Text(TTextId::UnknownError));
    FClipboard->WritePicture(std::move(picture));
}
