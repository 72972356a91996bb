#pragma once

#include <string>

// Port: the plain modal message box captioned with the application title.
class IMessageBox
{
public:
    virtual ~IMessageBox() = default;
    // Shows the text with one OK button and returns when the user has closed it.
    virtual void ShowMessage(const std::string& text) = 0;
};
