#pragma once

#include "IClipboard.h"

// A clipboard that keeps nothing: what a capture costs without the clipboard's own copy of
// the picture (the least a hand-over of the picture without copying could cost).
class TNullClipboard : public IClipboard
{
public:
    bool HasPicture() override { return false; }
    bool HasText() override { return false; }
    bool IsSecret() override { return false; }
    TPicture ReadPicture() override { return {}; }
    std::string ReadText() override { return {}; }
    void WritePicture(std::shared_ptr<const TPicture>) override {}
};
