#pragma once

#include "TSystemError.h"
#include "TXcbReply.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>

// One connection of our own to the X server (not Qt's), on one thread at a time. It knows the
// default screen's root, depth and visual, and has checked once which of the extensions we use
// (MIT-SHM, XFIXES) the server offers.
class TXcbConnection
{
public:
    // Opens displayName, or $DISPLAY when it is empty. Throws TKaptorError when the display
    // cannot be opened.
    explicit TXcbConnection(const std::string& displayName = {});
    ~TXcbConnection();
    TXcbConnection(const TXcbConnection&) = delete;
    TXcbConnection& operator=(const TXcbConnection&) = delete;

    xcb_connection_t* Get() const { return FConnection; }
    // The display as it was asked for ("" stands for $DISPLAY).
    const std::string& DisplayName() const { return FDisplayName; }
    xcb_window_t Root() const { return FRoot; }
    std::uint8_t RootDepth() const { return FRootDepth; }
    xcb_visualid_t RootVisual() const { return FRootVisual; }
    // The root visual's description; nullopt when the server did not list it.
    const std::optional<xcb_visualtype_t>& RootVisualType() const { return FRootVisualType; }
    xcb_colormap_t DefaultColormap() const { return FDefaultColormap; }
    // Bits per pixel and row padding of Z-pixmap images of this depth; nullopt when the server
    // has no image format for it.
    std::optional<xcb_format_t> PixmapFormat(std::uint8_t depth) const;
    // True when the server stores image bytes least significant first.
    bool ImageLsbFirst() const;

    bool HasShm() const { return FHasShm; }
    bool HasXFixes() const { return FHasXFixes; }
    std::uint8_t XFixesFirstEvent() const { return FXFixesFirstEvent; }

    // The atom of that name, interned once and kept.
    xcb_atom_t Atom(std::string_view name);
    // The names of atoms, asked for together; "" for an atom the server does not know. A
    // bounded number of names is kept for the next call.
    std::vector<std::string> AtomNames(const std::vector<xcb_atom_t>& atoms);

    // The socket to watch for events.
    int Fd() const;
    // True once the connection is broken (the server went away); nothing works after that.
    bool HasError() const;
    // Hands every event that is waiting to handler: those xcb has read already, and with
    // readSocket also those on the socket. Never blocks; returns how many were handed over.
    int Dispatch(const std::function<void(const xcb_generic_event_t&)>& handler,
                 bool readSocket = true);
    // Waits for a checked request; throws its X error as the system error.
    void Check(xcb_void_cookie_t cookie);
    // Waits for the reply to a request sent with xcb_<request>(), through its
    // xcb_<request>_reply; throws the X error as the system error, or FailureError() when
    // neither came. Reply(xcb_query_pointer_reply, xcb_query_pointer(Get(), Root())).
    template <typename TReplyData, typename TCookie>
    TXcbReply<TReplyData> Reply(TReplyData* (*reply)(xcb_connection_t*, TCookie,
                                                     xcb_generic_error_t**),
                                TCookie cookie) const
    {
        TXcbReply<xcb_generic_error_t> error;
        TXcbReply<TReplyData> data = Await(reply, cookie, error);
        if (error)
            throw Error(*error);
        if (!data)
            throw FailureError();
        return data;
    }
    // The same for a request whose failure only means "no answer": nullptr for an X error or a
    // broken connection.
    template <typename TReplyData, typename TCookie>
    TXcbReply<TReplyData> TryReply(TReplyData* (*reply)(xcb_connection_t*, TCookie,
                                                        xcb_generic_error_t**),
                                   TCookie cookie) const
    {
        TXcbReply<xcb_generic_error_t> error;
        return Await(reply, cookie, error);
    }

    // The system error for an X error: "X11 Error.  Code: %d.\n%s".
    static TSystemError Error(const xcb_generic_error_t& error);
    // The system error for a broken connection or a request that gave neither reply nor error.
    TSystemError FailureError() const;
    // A short text for an X error code.
    static std::string ErrorText(int code);

private:
    // The reply, or nullptr with the X error (if any) in error: an error never goes to the
    // event queue.
    template <typename TReplyData, typename TCookie>
    TXcbReply<TReplyData> Await(TReplyData* (*reply)(xcb_connection_t*, TCookie,
                                                     xcb_generic_error_t**),
                                TCookie cookie, TXcbReply<xcb_generic_error_t>& error) const
    {
        xcb_generic_error_t* rawError = nullptr;
        TXcbReply<TReplyData> data(reply(FConnection, cookie, &rawError));
        error.reset(rawError);
        if (error)
            data.reset();
        return data;
    }

    std::string FDisplayName;
    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = XCB_NONE;
    std::uint8_t FRootDepth = 0;
    xcb_visualid_t FRootVisual = 0;
    std::optional<xcb_visualtype_t> FRootVisualType;
    xcb_colormap_t FDefaultColormap = XCB_NONE;
    bool FHasShm = false;
    bool FHasXFixes = false;
    std::uint8_t FXFixesFirstEvent = 0;
    std::map<std::string, xcb_atom_t, std::less<>> FAtoms;
    std::map<xcb_atom_t, std::string> FAtomNames;
};
