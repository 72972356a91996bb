#pragma once

#include <optional>
#include <string>
#include <string_view>

// The user's named folders as the desktop keeps them in user-dirs.dirs (written by
// xdg-user-dirs-update): lines NAME="$HOME/relative/path" or NAME="/absolute/path", with "\"
// escaping the next character; "#" starts a comment line. Other lines, and values of any other
// form, are passed over; a later line for the same name wins.
class TUserDirs
{
public:
    // The folder that text gives for name (XDG_PICTURES_DIR, ...), "$HOME" replaced by home and
    // trailing "/" dropped; nullopt when no line gives one.
    static std::optional<std::string> Find(std::string_view text, std::string_view name,
                                           const std::string& home);
};
