#pragma once

// What a save name is built for: a picture (.Jpg / .Bmp / .Png) or a text (.txt).
enum class TSaveFileKind
{
    Picture,
    Text
};
