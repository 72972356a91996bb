#pragma once

#include <string>
#include <vector>

// Which picture files of the desktop's screenshot portal the tool removes once it has read
// them: only those the portal put in a temporary folder for us. A file in the user's own
// folders (GNOME saves into Pictures) stays, and so does anything the path does not plainly
// name (a relative path, "..", a folder the document portal maps into the runtime folder).
class TPortalFilePolicy
{
public:
    // tempFolders: the system's temporary folders ($TMPDIR, /tmp, /var/tmp); home: $HOME.
    static bool Removable(const std::string& path, const std::vector<std::string>& tempFolders,
                          const std::string& home);
    // The temporary folders of this process's environment.
    static std::vector<std::string> TempFolders();
};
