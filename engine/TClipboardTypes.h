#pragma once

#include <string>
#include <vector>

// The clipboard's type names and the order they are tried in, the same for every display
// system: X11's targets and Wayland's MIME types share these names, and the Windows back end
// maps its formats onto them.
class TClipboardTypes
{
public:
    // A password manager's mark ("secret" for a password).
    static constexpr const char* KSecretHint = "x-kde-passwordManagerHint";
    // Qt's own type; it holds a PNG.
    static constexpr const char* KQtImage = "application/x-qt-image";
    // The type whose bytes are Latin-1 by the X11 conventions.
    static constexpr const char* KLatin1Text = "STRING";

    // The image types tried, best first, of those offered that decode (decodable: the MIME
    // types the picture decoder reads).
    static std::vector<std::string> Images(const std::vector<std::string>& offered,
                                           const std::vector<std::string>& decodable);
    // The text types tried, best first, of those offered.
    static std::vector<std::string> Texts(const std::vector<std::string>& offered);
    static bool Contains(const std::vector<std::string>& list, const std::string& item);
};
