#pragma once

#include "IClipboard.h"

// A clipboard that keeps nothing: what a capture costs without the clipboard's own copy of
// the picture (the least a hand-over of the picture without copying could cost).
class TNullClipboard : public IClipboard
{
public:
    void WritePicture(std::shared_ptr<const TPicture>) override {}
};
