#pragma once

#include <string_view>

// The shape of a save name as the folder count sees it: eight characters, ".", three
// characters, "." and anything (nothing included), as "19990621.007.Jpg" has it. Characters
// are UTF-8 characters; a byte that begins no valid UTF-8 character counts as one character.
class TSaveNamePattern
{
public:
    // True when the entry name has the shape.
    static bool Matches(std::string_view name);
};
