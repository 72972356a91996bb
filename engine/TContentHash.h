#pragma once

#include "TPicture.h"

#include <cstdint>
#include <string>

// A 64-bit digest of what a save wrote, kept instead of a copy so that a later change can be
// told to offer the same content. A picture and a text never share a digest by kind alone:
// each kind has a seed of its own.
class TContentHash
{
public:
    // The picture's size, format, palette and pixels (not the padding at the end of each row).
    static std::uint64_t Of(const TPicture& picture);
    // The text's bytes.
    static std::uint64_t Of(const std::string& text);
};
