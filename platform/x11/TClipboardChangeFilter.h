#pragma once

#include "TSelectionNotice.h"

#include <QAbstractNativeEventFilter>
#include <functional>
#include <xcb/xcb.h>

// Watches Qt's own X connection for the XFixes notices of the CLIPBOARD selection and tells
// apart what QClipboard::dataChanged lumps together: another program took the selection (a
// change), the owner went away (no change: on Windows the content would stay), and our own
// process took it (handled where we write).
class TClipboardChangeFilter : public QAbstractNativeEventFilter
{
public:
    // onNotice runs on the GUI thread, inside Qt's handling of each notice, with ours true
    // when the new owner is a window of this process. Installs the filter on the application;
    // inactive (IsActive false) when Qt does not run on xcb.
    using TOnNotice = std::function<void(const TSelectionNotice& notice, bool ours)>;
    explicit TClipboardChangeFilter(TOnNotice onNotice);
    ~TClipboardChangeFilter() override;
    TClipboardChangeFilter(const TClipboardChangeFilter&) = delete;
    TClipboardChangeFilter& operator=(const TClipboardChangeFilter&) = delete;

    bool IsActive() const { return FActive; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    TOnNotice FOnNotice;
    bool FActive = false;
    std::uint8_t FXFixesFirstEvent = 0;
    xcb_atom_t FClipboard = XCB_NONE;
    // Resource ids of Qt's connection: a window with these bits is one of this process.
    std::uint32_t FOwnBase = 0;
    std::uint32_t FOwnMask = 0;
};
