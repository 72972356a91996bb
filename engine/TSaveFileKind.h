#pragma once

// What a save name is built for: a picture (.Jpg / .Bmp) or a text (.txt).
enum class TSaveFileKind
{
    Picture,
    Text
};
