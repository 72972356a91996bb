#pragma once

#include "TSaveFile.h"

#include <string>

// Writes text as lines ending in CR LF, bytes unconverted. Throws TKaptorError like
// TPictureWriter; a failed write leaves no file under path.
class TTextWriter
{
public:
    // The file gets the bytes of ToCrLfLines(text), converted and written piece by piece (a
    // large text is never held twice), and shows up under path only once it is complete.
    // Given next, a numbered file that never replaces a file (TSaveFile).
    static void Write(const std::string& text, const std::string& path,
                      const TSaveFile::TNextName& next = {});
    // The file's bytes: each line (ended by CR LF, a lone CR or a lone LF, or the end of the
    // text) followed by CR LF; an empty text has no lines, a break at the end starts none.
    static std::string ToCrLfLines(const std::string& text);
};
