#pragma once

#include "IMessageBox.h"
#include "IWarningQuestion.h"

#include <windows.h>

// The plain message box captioned "Kaptor" (OK, no icon) and the warning question captioned
// "警告" (Yes, the default, and No), both modal to the owner window.
class TWinMessageBoxes : public IMessageBox, public IWarningQuestion
{
public:
    explicit TWinMessageBoxes(HWND owner = nullptr) : FOwner(owner) {}
    void SetOwner(HWND owner) { FOwner = owner; }

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;

private:
    HWND FOwner;
};
