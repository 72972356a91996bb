#pragma once

#include "IClipboard.h"

// The clipboard where the session gives none to a program in the background: captures are
// saved, but they do not go onto the clipboard (the platform says so once at start-up).
class TNoClipboard : public IClipboard
{
public:
    void WritePicture(std::shared_ptr<const TPicture>) override {}
};
