#include "TXcbHotKey.h"

#include "TChildProcess.h"
#include "TEventWait.h"
#include "TXcbEventPump.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr std::uint32_t KPrint = 0xff61;

class XcbHotKey : public ::testing::Test
{
protected:
    // Everything xdotool sent has reached us once a round trip has come back: the server sends
    // the events it made before it answers.
    void Settle(TXcbConnection& connection)
    {
        TXcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(
            connection.Get(), xcb_get_input_focus(connection.Get()), nullptr));
        ASSERT_TRUE(reply);
    }

    int PressesAfter(const QStringList& keys)
    {
        EXPECT_EQ(TChildProcess::Run("xdotool", QStringList{"key"} + keys), 0);
        Settle(FX);
        FX.Dispatch([this](const xcb_generic_event_t& event) { FHotKey.HandleEvent(event); });
        return FPresses;
    }

    std::vector<xcb_keycode_t> PrintKeys(TXcbConnection& connection)
    {
        TXcbReply<xcb_get_keyboard_mapping_reply_t> mapping;
        const xcb_setup_t* setup = xcb_get_setup(connection.Get());
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        mapping.reset(xcb_get_keyboard_mapping_reply(
            connection.Get(), xcb_get_keyboard_mapping(connection.Get(), setup->min_keycode, count),
            nullptr));
        std::vector<xcb_keycode_t> keys;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int key = 0; key < count; ++key)
            for (int i = 0; i < mapping->keysyms_per_keycode; ++i)
                if (syms[key * mapping->keysyms_per_keycode + i] == KPrint)
                    keys.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + key));
        return keys;
    }

    // Grabs Print with the given modifiers for another client; true when all grabs took.
    bool GrabFor(TXcbConnection& other, const std::vector<std::uint16_t>& modifiers)
    {
        bool all = true;
        for (const xcb_keycode_t key : PrintKeys(other)) {
            for (const std::uint16_t mods : modifiers) {
                TXcbReply<xcb_generic_error_t> error(xcb_request_check(
                    other.Get(), xcb_grab_key_checked(other.Get(), 1, other.Root(), mods, key,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
                all = all && !error;
            }
        }
        return all;
    }

    std::uint16_t PointerState()
    {
        TXcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(FX.Get(), xcb_query_pointer(FX.Get(), FX.Root()), nullptr));
        return pointer ? pointer->mask : 0;
    }

    TXcbConnection FX;
    int FPresses = 0;
    TXcbHotKey FHotKey{FX, [this] { ++FPresses; }};
};

TEST_F(XcbHotKey, EachPressOfPrintFiresOnce)
{
    FHotKey.Register();
    EXPECT_TRUE(FHotKey.IsRegistered());
    EXPECT_EQ(PressesAfter({"Print"}), 1);
    EXPECT_EQ(PressesAfter({"Print"}), 2);
    EXPECT_EQ(PressesAfter({"Print", "Print"}), 4);
    // Other keys are not ours.
    EXPECT_EQ(PressesAfter({"a"}), 4);
}

TEST_F(XcbHotKey, LockKeysDoNotHidePrint)
{
    FHotKey.Register();
    const std::vector<std::uint16_t> combinations = FHotKey.LockCombinations();
    EXPECT_GE(combinations.size(), 4u); // CapsLock and NumLock at least
    int expected = 0;
    for (const QString& lock : {QString("Num_Lock"), QString("Caps_Lock")}) {
        // First NumLock alone, then CapsLock with it.
        SCOPED_TRACE(lock.toStdString());
        const std::uint16_t before = PointerState();
        ASSERT_EQ(TChildProcess::Run("xdotool", {"key", lock}), 0);
        ASSERT_NE(PointerState(), before) << "the lock key did not light";
        EXPECT_EQ(PressesAfter({"Print"}), ++expected);
    }
    // NumLock off again: CapsLock alone.
    ASSERT_EQ(TChildProcess::Run("xdotool", {"key", "Num_Lock"}), 0);
    EXPECT_EQ(PressesAfter({"Print"}), ++expected);
}

TEST_F(XcbHotKey, AnotherHolderMakesRegisterFailAndLeavesNothingGrabbed)
{
    // The other program holds Print only with NumLock lit: some of our grabs succeed first.
    const std::vector<std::uint16_t> combinations = FHotKey.LockCombinations();
    ASSERT_GE(combinations.size(), 3u);
    const std::uint16_t numLock = combinations[2];
    TXcbConnection other;
    ASSERT_TRUE(GrabFor(other, {numLock}));
    try {
        FHotKey.Register();
        FAIL() << "Register succeeded";
    } catch (const TSystemError& error) {
        EXPECT_EQ(error.Code(), 10);
        EXPECT_STREQ(error.what(),
                     "X11 Error.  Code: 10.\n別のプログラムが Print Screen キーを使用しています");
    }
    EXPECT_FALSE(FHotKey.IsRegistered());
    // What succeeded was let go again: once the other program lets go too, a third one can
    // have every combination.
    for (const xcb_keycode_t key : PrintKeys(other))
        other.Check(xcb_ungrab_key_checked(other.Get(), key, other.Root(), numLock));
    TXcbConnection third;
    EXPECT_TRUE(GrabFor(third, combinations));
}

TEST_F(XcbHotKey, UnregisterLetsThePrintKeyGo)
{
    FHotKey.Register();
    FHotKey.Unregister();
    EXPECT_FALSE(FHotKey.IsRegistered());
    TXcbConnection other;
    EXPECT_TRUE(GrabFor(other, FHotKey.LockCombinations()));
    EXPECT_EQ(PressesAfter({"Print"}), 0);
}

TEST_F(XcbHotKey, AutorepeatIsOnePress)
{
    FHotKey.Register();
    const xcb_keycode_t print = PrintKeys(FX).front();
    const auto key = [&](std::uint8_t type, xcb_timestamp_t time) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = print;
        event.time = time;
        event.root = FX.Root();
        event.event = FX.Root();
        FHotKey.HandleEvent(reinterpret_cast<const xcb_generic_event_t&>(event));
    };
    // Held down: press, then release and press with one timestamp for each repeat.
    key(XCB_KEY_PRESS, 100);
    key(XCB_KEY_RELEASE, 600);
    key(XCB_KEY_PRESS, 600);
    key(XCB_KEY_RELEASE, 633);
    key(XCB_KEY_PRESS, 633);
    key(XCB_KEY_RELEASE, 700);
    EXPECT_EQ(FPresses, 1);
    // Pressed again later, and once more in the same millisecond as some other release.
    key(XCB_KEY_PRESS, 900);
    key(XCB_KEY_RELEASE, 950);
    key(XCB_KEY_PRESS, 951);
    EXPECT_EQ(FPresses, 3);
}

TEST_F(XcbHotKey, PumpDeliversOnTheEventLoop)
{
    FHotKey.Register();
    TXcbEventPump pump(FX,
                       [this](const xcb_generic_event_t& event) { FHotKey.HandleEvent(event); });
    ASSERT_EQ(TChildProcess::Run("xdotool", {"key", "Print"}), 0);
    EXPECT_TRUE(TEventWait::Until([this] { return FPresses == 1; }));
    // A round trip of our own pulls the next press off the socket into xcb's queue, where the
    // socket notifier cannot see it; the pump finds it when the loop goes to sleep.
    ASSERT_EQ(TChildProcess::Run("xdotool", {"key", "Print"}), 0);
    Settle(FX);
    EXPECT_TRUE(TEventWait::Until([this] { return FPresses == 2; }));
}

} // namespace
