#include "TXcbConnection.h"

#include "TTextCatalog.h"

#include <cstdlib>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

namespace {

// What each core protocol error (1 to 17) means, in the words a user can act on.
constexpr TTextId KFirstCoreError = TTextId::X11BadRequest;
constexpr int KCoreErrors =
    static_cast<int>(TTextId::X11BadImplementation) - static_cast<int>(KFirstCoreError) + 1;

} // namespace

TXcbConnection::TXcbConnection(const std::string& displayName) : FDisplayName(displayName)
{
    int screenNumber = 0;
    FConnection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(FConnection) != 0) {
        xcb_disconnect(FConnection);
        FConnection = nullptr;
        // An empty DISPLAY names no display either.
        const char* shown = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
        throw TKaptorError(TTextCatalog::Format(
            TTextId::CannotConnectDisplay,
            {shown != nullptr && *shown != '\0' ? shown
                                                : TTextCatalog::Text(TTextId::DisplayNotSet)}));
    }
    // Ask for both extensions before looking at the setup, so their queries travel together.
    xcb_prefetch_extension_data(FConnection, &xcb_shm_id);
    xcb_prefetch_extension_data(FConnection, &xcb_xfixes_id);

    const xcb_setup_t* setup = xcb_get_setup(FConnection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(FConnection);
        FConnection = nullptr;
        throw TKaptorError(TTextCatalog::Text(TTextId::DisplayHasNoScreen));
    }
    const xcb_screen_t& screen = *screens.data;
    FRoot = screen.root;
    FRootDepth = screen.root_depth;
    FRootVisual = screen.root_visual;
    FDefaultColormap = screen.default_colormap;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(&screen);
         depths.rem > 0 && !FRootVisualType; xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
             visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == FRootVisual) {
                FRootVisualType = *visuals.data;
                break;
            }
        }
    }

    // Both extensions want to hear which version we speak before they take other requests.
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(FConnection, &xcb_shm_id);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(FConnection, &xcb_xfixes_id);
    std::optional<xcb_shm_query_version_cookie_t> shmVersion;
    std::optional<xcb_xfixes_query_version_cookie_t> xfixesVersion;
    if (shm && shm->present)
        shmVersion = xcb_shm_query_version(FConnection);
    if (xfixes && xfixes->present) {
        xfixesVersion = xcb_xfixes_query_version(FConnection, XCB_XFIXES_MAJOR_VERSION,
                                                 XCB_XFIXES_MINOR_VERSION);
        FXFixesFirstEvent = xfixes->first_event;
    }
    if (shmVersion) {
        TXcbReply<xcb_shm_query_version_reply_t> reply(
            xcb_shm_query_version_reply(FConnection, *shmVersion, nullptr));
        FHasShm = reply != nullptr;
    }
    if (xfixesVersion) {
        TXcbReply<xcb_xfixes_query_version_reply_t> reply(
            xcb_xfixes_query_version_reply(FConnection, *xfixesVersion, nullptr));
        // GetCursorImage and selection events came with version 2.
        FHasXFixes = reply != nullptr && reply->major_version >= 2;
    }
}

TXcbConnection::~TXcbConnection()
{
    if (FConnection)
        xcb_disconnect(FConnection);
}

std::optional<xcb_format_t> TXcbConnection::PixmapFormat(std::uint8_t depth) const
{
    const xcb_setup_t* setup = xcb_get_setup(FConnection);
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return *formats.data;
    }
    return std::nullopt;
}

bool TXcbConnection::ImageLsbFirst() const
{
    return xcb_get_setup(FConnection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

xcb_atom_t TXcbConnection::Atom(std::string_view name)
{
    if (auto found = FAtoms.find(name); found != FAtoms.end())
        return found->second;
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(FConnection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const TXcbReply<xcb_intern_atom_reply_t> reply = Reply(xcb_intern_atom_reply, cookie);
    FAtoms.emplace(std::string(name), reply->atom);
    FAtomNames.emplace(reply->atom, std::string(name));
    return reply->atom;
}

std::vector<std::string> TXcbConnection::AtomNames(const std::vector<xcb_atom_t>& atoms)
{
    // Names are kept for the atoms looked up again and again (the targets of every copy);
    // a list full of made-up atoms must not make the cache grow for ever: it is emptied when
    // full, and an atom the server does not know is not kept at all.
    constexpr std::size_t KCachedNames = 4096;
    std::vector<std::optional<xcb_get_atom_name_cookie_t>> cookies(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i] != XCB_NONE && !FAtomNames.contains(atoms[i]))
            cookies[i] = xcb_get_atom_name(FConnection, atoms[i]);
    }
    std::vector<std::string> names(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (cookies[i]) {
            TXcbReply<xcb_get_atom_name_reply_t> reply =
                TryReply(xcb_get_atom_name_reply, *cookies[i]);
            if (!reply)
                continue;
            names[i].assign(xcb_get_atom_name_name(reply.get()),
                            static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
            if (FAtomNames.size() >= KCachedNames)
                FAtomNames.clear();
            FAtomNames.emplace(atoms[i], names[i]);
        } else if (auto found = FAtomNames.find(atoms[i]); found != FAtomNames.end()) {
            names[i] = found->second;
        }
    }
    return names;
}

int TXcbConnection::Fd() const
{
    return xcb_get_file_descriptor(FConnection);
}

bool TXcbConnection::HasError() const
{
    return xcb_connection_has_error(FConnection) != 0;
}

int TXcbConnection::Dispatch(const std::function<void(const xcb_generic_event_t&)>& handler,
                             bool readSocket)
{
    int count = 0;
    // Each event leaves the queue before it is handled, so a handler that runs a nested event
    // loop (a message box) and so comes back here finds only the events after it.
    while (TXcbReply<xcb_generic_event_t> event{
        readSocket ? xcb_poll_for_event(FConnection) : xcb_poll_for_queued_event(FConnection)}) {
        ++count;
        handler(*event);
    }
    return count;
}

void TXcbConnection::Check(xcb_void_cookie_t cookie)
{
    TXcbReply<xcb_generic_error_t> error(xcb_request_check(FConnection, cookie));
    if (error)
        throw Error(*error);
    if (HasError())
        throw FailureError();
}

TSystemError TXcbConnection::Error(const xcb_generic_error_t& error)
{
    return TSystemError::FromX11(error.error_code, ErrorText(error.error_code));
}

TSystemError TXcbConnection::FailureError() const
{
    return TSystemError::WithoutCode();
}

std::string TXcbConnection::ErrorText(int code)
{
    if (code > 0 && code <= KCoreErrors)
        return TTextCatalog::Text(
            static_cast<TTextId>(static_cast<int>(KFirstCoreError) + code - 1));
    return TTextCatalog::Format(TTextId::ExtensionError, {std::to_string(code)});
}
