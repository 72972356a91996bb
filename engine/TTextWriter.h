#pragma once

#include <string>

// Writes text as lines ending in CR LF, bytes unconverted. Throws TKaptorError like
// TPictureWriter; a failed write leaves no file under path.
class TTextWriter
{
public:
    static void Write(const std::string& text, const std::string& path);
};
