#pragma once

#ifdef _WIN32
#include "TDiskFlusher.h"
#endif

#include <filesystem>
#include <random>
#include <stdexcept>
#include <stdlib.h>
#include <string>

// A private folder under $TMPDIR (else /tmp; the user's temporary folder on Windows), removed
// with everything in it at the end, so tests running in parallel never meet.
class TTempFolder
{
public:
    TTempFolder()
    {
#ifdef _WIN32
        std::string base = std::filesystem::temp_directory_path().generic_string();
        while (base.size() > 3 && base.back() == '/')
            base.pop_back();
#else
        const char* variable = std::getenv("TMPDIR");
        const std::string base = variable && *variable ? variable : "/tmp";
#endif
        std::random_device random;
        for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
            std::string candidate = base + "/kaptor-test-" + std::to_string(random());
            std::error_code error;
            // Made private to us, as mkdtemp would.
            if (std::filesystem::create_directory(candidate, error)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
                FPath = std::move(candidate);
            }
        }
        if (FPath.empty())
            throw std::runtime_error("no temporary folder under " + base);
    }
    ~TTempFolder()
    {
#ifdef _WIN32
        // Windows removes no file that a handle holds open, nor the folder of one: the disk
        // flusher lets go of the files saved here first (libstdc++'s remove_all would try the
        // same file for ever).
        TDiskFlusher::Shared().Drain();
#endif
        std::error_code ignored;
        // A test may have left a folder read-only; give the owner access back first.
        for (auto it = std::filesystem::recursive_directory_iterator(FPath, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             ignored);
        }
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(FPath, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const
    {
        return FPath;
    }
    std::string operator/(const std::string& name) const
    {
        return FPath + "/" + name;
    }

private:
    std::string FPath;
};
