#pragma once

#include "IUrlOpener.h"

// Opens link texts with the desktop's URL handler (QDesktopServices: xdg-open on X11, started
// directly, never through a shell).
class TDesktopUrlOpener : public IUrlOpener
{
public:
    void Open(const QString& text) override;
};
