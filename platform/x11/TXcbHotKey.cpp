/*
 * Grabs the Print key on the root window, so that presses arrive whichever window has the focus,
 * and turns them into calls of one callback. Register finds the keycodes and lock modifiers in the
 * current keyboard mapping and grabs every pairing of them; FGrabs lists what the server granted
 * and is what gets released later. HandleEvent has to be given the connection's events: it filters
 * out autorepeat and grabs anew when the mapping changes.
 */
#include "TXcbHotKey.h"

#include "TTextCatalog.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <xcb/xcb_keysyms.h>

namespace {

// Keysyms of the X protocol's keysym table.
constexpr std::uint32_t KKeysymPrint = 0xff61;
constexpr std::uint32_t KKeysymNumLock = 0xff7f;
constexpr std::uint32_t KKeysymScrollLock = 0xff14;

constexpr std::uint8_t KBadAccess = 10;

struct TKeySymbolsFree
{
    void operator()(xcb_key_symbols_t* symbols) const noexcept { xcb_key_symbols_free(symbols); }
};
using TKeySymbols = std::unique_ptr<xcb_key_symbols_t, TKeySymbolsFree>;

// BadAccess means that another client already holds this key with these modifiers, which deserves
// a message of its own; other codes get the general text.
TSystemError GrabError(const xcb_generic_error_t& error)
{
    if (error.error_code == KBadAccess)
        return TSystemError::FromX11(KBadAccess, TTextCatalog::Text(TTextId::PrintKeyHeld));
    return TXcbConnection::Error(error);
}

} // namespace

TXcbHotKey::TXcbHotKey(TXcbConnection& connection, std::function<void()> onPress)
    : FConnection(connection), FOnPress(std::move(onPress))
{
}

TXcbHotKey::~TXcbHotKey()
{
    UngrabAll();
}

// The symbol table is built anew at each call, so the answer follows a keyboard mapping that has
// just changed. The result is empty when no key carries the keysym, and may hold several keycodes.
std::vector<xcb_keycode_t> TXcbHotKey::KeycodesOf(std::uint32_t keysym)
{
    TKeySymbols symbols(xcb_key_symbols_alloc(FConnection.Get()));
    if (!symbols)
        throw FConnection.FailureError();
    std::vector<xcb_keycode_t> keys;
    TXcbReply<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols.get(), keysym));
    for (const xcb_keycode_t* key = list.get(); key && *key != XCB_NO_SYMBOL; ++key)
        keys.push_back(*key);
    return keys;
}

// A grab matches the modifier state exactly, so one made without modifiers would miss the key
// while Num Lock or Caps Lock is on. This finds which modifier bits the lock keys use and returns
// each distinct combination of them, beginning with 0. If the mapping cannot be read, only 0 and
// Caps Lock remain.
std::vector<std::uint16_t> TXcbHotKey::LockCombinations()
{
    const std::vector<xcb_keycode_t> numLock = KeycodesOf(KKeysymNumLock);
    const std::vector<xcb_keycode_t> scrollLock = KeycodesOf(KKeysymScrollLock);
    std::uint16_t numMask = 0;
    std::uint16_t scrollMask = 0;
    const TXcbReply<xcb_get_modifier_mapping_reply_t> mapping = FConnection.TryReply(
        xcb_get_modifier_mapping_reply, xcb_get_modifier_mapping(FConnection.Get()));
    if (mapping) {
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t key = keys[modifier * perModifier + i];
                if (key == 0)
                    continue;
                // The mapping is a table of eight rows, one per modifier bit: a Num Lock key in
                // row 4 (Mod2) gives mask 16.
                const auto mask = static_cast<std::uint16_t>(1u << modifier);
                if (std::find(numLock.begin(), numLock.end(), key) != numLock.end())
                    numMask |= mask;
                if (std::find(scrollLock.begin(), scrollLock.end(), key) != scrollLock.end())
                    scrollMask |= mask;
            }
        }
    }
    const std::uint16_t locks[3] = {XCB_MOD_MASK_LOCK, numMask, scrollMask};
    std::vector<std::uint16_t> combinations;
    for (unsigned subset = 0; subset < 8; ++subset) {
        std::uint16_t modifiers = 0;
        for (unsigned i = 0; i < 3; ++i) {
            if (subset & (1u << i))
                modifiers |= locks[i];
        }
        // A lock that has no modifier has mask 0 and yields the same sets again. With Caps Lock 2,
        // Num Lock 16 and no Scroll Lock, the eight subsets shrink to 0, 2, 16 and 18.
        if (std::find(combinations.begin(), combinations.end(), modifiers) == combinations.end())
            combinations.push_back(modifiers);
    }
    return combinations;
}

void TXcbHotKey::Register()
{
    if (IsRegistered())
        return;
    FKeys = KeycodesOf(KKeysymPrint);
    if (FKeys.empty())
        throw TKaptorError(TTextCatalog::Text(TTextId::NoPrintKey));
    const std::vector<std::uint16_t> combinations = LockCombinations();
    struct TRequest
    {
        TGrab Grab;
        xcb_void_cookie_t Cookie;
    };
    // All grabs are sent before the first answer is awaited, so two keycodes with four
    // combinations do not cost eight round trips in a row.
    std::vector<TRequest> requests;
    for (const xcb_keycode_t key : FKeys) {
        for (const std::uint16_t modifiers : combinations) {
            requests.push_back(
                {{key, modifiers},
                 xcb_grab_key_checked(FConnection.Get(), 1, FConnection.Root(), modifiers, key,
                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    std::optional<TSystemError> failure;
    for (const TRequest& request : requests) {
        TXcbReply<xcb_generic_error_t> error(xcb_request_check(FConnection.Get(), request.Cookie));
        if (error) {
            // BadAccess is the one that matters; keep it over any other error.
            if (!failure || error->error_code == KBadAccess)
                failure = GrabError(*error);
        } else {
            FGrabs.push_back(request.Grab);
        }
    }
    // On a broken connection the check above returns no error either, so grabs would look granted;
    // this catches that case.
    if (!failure && FConnection.HasError())
        failure = FConnection.FailureError();
    // It is all or nothing: the grabs that did succeed are given back before the error is thrown,
    // so the key never works under some lock states only.
    if (failure) {
        UngrabAll();
        throw *failure;
    }
}

void TXcbHotKey::Unregister()
{
    // With the server gone, its grabs went with it: there is nothing to give back, and nothing
    // to report at an exit that the display's end caused.
    if (FConnection.HasError()) {
        FGrabs.clear();
        return;
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (const TGrab& grab : FGrabs)
        cookies.push_back(xcb_ungrab_key_checked(FConnection.Get(), grab.Key, FConnection.Root(),
                                                 grab.Modifiers));
    // The list is emptied before the answers are read, so an error thrown below does not leave
    // grabs to be released a second time.
    FGrabs.clear();
    std::optional<TSystemError> failure;
    for (const xcb_void_cookie_t cookie : cookies) {
        TXcbReply<xcb_generic_error_t> error(xcb_request_check(FConnection.Get(), cookie));
        if (error && !failure)
            failure = TXcbConnection::Error(*error);
    }
    // The server may turn out to be gone only now: that is no failure either.
    if (failure && !FConnection.HasError())
        throw *failure;
}

// Serves the destructor and the error paths, so it neither waits for answers nor throws. The flush
// matters because no reply is awaited here that would push the requests out.
void TXcbHotKey::UngrabAll() noexcept
{
    if (FGrabs.empty() || FConnection.HasError()) {
        FGrabs.clear();
        return;
    }
    for (const TGrab& grab : FGrabs)
        xcb_ungrab_key(FConnection.Get(), grab.Key, FConnection.Root(), grab.Modifiers);
    FGrabs.clear();
    xcb_flush(FConnection.Get());
}

// Returns true when the event was dealt with here, and false for events of other types or other
// keys.
bool TXcbHotKey::HandleEvent(const xcb_generic_event_t& event)
{
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        if (mapping.request == XCB_MAPPING_POINTER || !IsRegistered())
            return true;
        // The Print key or a lock key moved: grab what the new mapping says. Should that fail
        // now, the key stays without a grab; there is nobody to tell in the middle of an event.
        UngrabAll();
        try {
            Register();
        } catch (const TKaptorError&) {
        }
        return true;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout, so this cast serves both.
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (std::find(FKeys.begin(), FKeys.end(), key.detail) == FKeys.end())
        return false;
    if (type == XCB_KEY_RELEASE) {
        FLastWasRelease = true;
        FLastReleaseTime = key.time;
        FLastReleaseKey = key.detail;
        return true;
    }
    // Autorepeat sends a release and a press with one timestamp for every repeat: that press
    // is the key held down, not pressed again.
    const bool repeat =
        FLastWasRelease && FLastReleaseTime == key.time && FLastReleaseKey == key.detail;
    // One release can excuse only one press. A release at time 5000 followed by a press of the
    // same key at 5000 is a repeat; a press at 5200 calls the callback.
    FLastWasRelease = false;
    if (!repeat && FOnPress)
        FOnPress();
    return true;
}
