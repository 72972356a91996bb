#pragma once

#include <QString>

// Port: hands a link text to the desktop's handler for it.
class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;
    // Asks the desktop to open the text (a web address, a mailto: address, a file) and returns
    // at once; never through a shell; reports nothing when nothing can open it.
    virtual void Open(const QString& text) = 0;
};
