#pragma once

#include "TXcbConnection.h"

#include <cstdint>
#include <functional>
#include <vector>

// The Print Screen key as a system-wide hot key: a passive grab of the Print key on the root
// window without modifiers, once for every combination of the lock keys (CapsLock, NumLock,
// ScrollLock), since X11 counts a lit lock key as a modifier. Its events arrive on the
// connection; the owner hands them to HandleEvent (see TXcbEventPump).
class TXcbHotKey
{
public:
    // onPress runs once for each press of Print, on the thread that calls HandleEvent.
    TXcbHotKey(TXcbConnection& connection, std::function<void()> onPress);
    // Ungrabs what is still grabbed; errors are not reported any more then.
    ~TXcbHotKey();
    TXcbHotKey(const TXcbHotKey&) = delete;
    TXcbHotKey& operator=(const TXcbHotKey&) = delete;

    // Grabs every combination. Throws TSystemError "X11 Error.  Code: 10.\n..." when another
    // program holds Print Screen (or another X error); nothing stays grabbed then.
    void Register();
    // Ungrabs every combination; throws the X11 system error when the server refuses. Once the
    // connection is broken there is nothing left to ungrab, and no error.
    void Unregister();
    bool IsRegistered() const { return !FGrabs.empty(); }

    // Takes one event of the connection; true when it was ours (Print pressed or released, or
    // the keyboard mapping changed, after which the grabs follow the new mapping).
    bool HandleEvent(const xcb_generic_event_t& event);

    // The modifier combinations that Register grabs (lock-key masks or-ed together).
    std::vector<std::uint16_t> LockCombinations();

private:
    struct TGrab
    {
        xcb_keycode_t Key;
        std::uint16_t Modifiers;
    };

    std::vector<xcb_keycode_t> KeycodesOf(std::uint32_t keysym);
    void UngrabAll() noexcept;

    TXcbConnection& FConnection;
    std::function<void()> FOnPress;
    std::vector<TGrab> FGrabs;
    std::vector<xcb_keycode_t> FKeys;
    bool FLastWasRelease = false;
    xcb_timestamp_t FLastReleaseTime = 0;
    xcb_keycode_t FLastReleaseKey = 0;
};
