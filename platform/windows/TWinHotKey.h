#pragma once

#include "IHotKey.h"

#include <functional>
#include <string>

// The Print Screen key on Windows: RegisterHotKey(VK_SNAPSHOT) for a message-only window of
// ours, with the id of the global atom "KaptorAtom"; WM_HOTKEY calls the press handler on the
// thread that registered (the GUI thread, whose message loop delivers it). A key another
// program holds fails with the system's error ("Win32 Error.  Code: 1409. ...").
class TWinHotKey : public IHotKey
{
public:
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
