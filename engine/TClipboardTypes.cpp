/*
 * Filters the types an owner offers into the order they should be tried, keeping no state between
 * calls. Both lists may come back empty, when nothing offered is usable.
 */
#include "TClipboardTypes.h"

#include <algorithm>

namespace {

// Lossless and common types first; a program that offers several gives the same picture in
// each, and these decode fastest and exactly.
const char* const KPreferredImages[] = {
    "image/png",  "image/bmp",  "image/x-bmp", "image/x-MS-bmp", "image/x-win-bitmap",
    "image/tiff", "image/jpeg", "image/gif",   "image/webp",
};

const char* const KTextTypes[] = {
    "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain",
};

} // namespace

bool TClipboardTypes::Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::string> TClipboardTypes::Images(const std::vector<std::string>& offered,
                                                 const std::vector<std::string>& decodable)
{
    std::vector<std::string> types;
    for (const char* type : KPreferredImages) {
        if (Contains(offered, type) && Contains(decodable, type))
            types.emplace_back(type);
    }
    // Further image types follow in the owner's order. The check against types drops those already
    // listed and repeats in the offer: image/x-a, image/png, image/x-a, both decodable, gives
    // image/png, image/x-a.
    for (const std::string& type : offered) {
        if (type.rfind("image/", 0) == 0 && !Contains(types, type) && Contains(decodable, type))
            types.push_back(type);
    }
    // Added last and without asking decodable, since this name is Qt's own and its bytes are a
    // PNG.
    if (Contains(offered, KQtImage))
        types.emplace_back(KQtImage);
    return types;
}

std::vector<std::string> TClipboardTypes::Texts(const std::vector<std::string>& offered)
{
    std::vector<std::string> types;
    for (const char* type : KTextTypes) {
        if (Contains(offered, type))
            types.emplace_back(type);
    }
    return types;
}
