// The Print Screen hot key as a Windows program under Wine. Wine never passes an X Print press
// to a hot key (only its release), so the press is the WM_HOTKEY a driver posts; the key itself
// is verified on real Windows only.
#include "TWinHotKey.h"

#include "TSystemError.h"
#include "TTextCatalog.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <windows.h>

namespace {

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

void Press(const TWinHotKey& key, int id)
{
    ASSERT_TRUE(PostMessageW(static_cast<HWND>(key.Window()), WM_HOTKEY, static_cast<WPARAM>(id),
                             MAKELPARAM(0, VK_SNAPSHOT)));
    Pump();
}

TEST(WinHotKey, OnlyOurHotKeyWhileRegisteredCallsThePressHandler)
{
    TWinHotKey key;
    int presses = 0;
    key.Register([&] { ++presses; });
    Press(key, key.Id());
    EXPECT_EQ(presses, 1);
    Press(key, key.Id() + 1); // another hot key's id
    EXPECT_EQ(presses, 1);
    key.Unregister();
    Press(key, key.Id());
    EXPECT_EQ(presses, 1);
    EXPECT_NO_THROW(key.Unregister()); // a second time is nothing
}

TEST(WinHotKey, AKeyHeldElsewhereFailsWithTheSystemsErrorUntilItIsGivenBack)
{
    TWinHotKey first;
    first.Register([] {});
    TWinHotKey second;
    try {
        second.Register([] {});
        ADD_FAILURE() << "a held key was registered twice";
    } catch (const TSystemError& error) {
        EXPECT_EQ(error.Code(), ERROR_HOTKEY_ALREADY_REGISTERED);
        EXPECT_EQ(std::string(error.what()).rfind("Win32 Error.  Code: 1409.\n", 0), 0u)
            << error.what();
    }
    // The advice in the reader's language.
    const std::pair<TLanguage, const char*> advice[] = {
        {TLanguage::English, "turn off \"Use the Print screen key to open screen capture\""},
        {TLanguage::Japanese, "Print Screen キーで画面のキャプチャーを開く設定をオフにして"},
    };
    for (const auto& [language, text] : advice) {
        TTextCatalog::SetLanguage(language);
        EXPECT_NE(second.Advice().find(text), std::string::npos) << second.Advice();
        EXPECT_NE(second.Advice().find("\"kaptor --capture\""), std::string::npos);
    }
    TTextCatalog::SetLanguage(TLanguage::English);
    first.Unregister();
    EXPECT_NO_THROW(second.Register([] {}));
}

} // namespace
