#pragma once

#include "IHotKey.h"

#include <functional>

// The Print Screen key on Windows: RegisterHotKey(VK_SNAPSHOT) for a message-only window of
// ours, with the id of the global atom "KaptorAtom"; WM_HOTKEY calls the press handler on the
// thread that registered (the GUI thread, whose message loop delivers it). A key another
// program holds fails with the system's error ("Win32 Error.  Code: 1409. ...").
class TWinHotKey : public IHotKey
{
public:
    // The advice line of the report when the key is held: Windows 11 gives it to its own
    // screen snipping by default.
    static constexpr const char* KHeldAdvice =
        "another program holds Print Screen. On Windows 11 the system itself takes it by "
        "default: turn off \"Use the Print screen key to open screen capture\" in Settings > "
        "Accessibility > Keyboard and start Kaptor again, or start a capture with the command "
        "\"kaptor --capture\" (from a shortcut with a key of its own, say).";

    TWinHotKey();
    ~TWinHotKey() override;
    TWinHotKey(const TWinHotKey&) = delete;
    TWinHotKey& operator=(const TWinHotKey&) = delete;

    void Register(std::function<void()> onPress) override;
    // Names Windows 11's own use of the key, and kaptor --capture.
    std::string Advice() const override;
    void Unregister() override;

    // The window WM_HOTKEY comes to (an HWND), for a driver that posts it: the Print key
    // itself reaches a hot key only on real Windows.
    void* Window() const { return FWindow; }
    // The hot key's id (the atom's number).
    int Id() const { return FId; }

    // Handles one message of the window (the window procedure's part).
    void Handle(unsigned message, unsigned long long wParam);

private:
    void* FWindow = nullptr;
    int FId = 0;
    bool FRegistered = false;
    std::function<void()> FOnPress;
};
