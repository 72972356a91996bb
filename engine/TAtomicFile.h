#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <sys/uio.h>

// A file that appears under its name only when it is complete. The bytes go to a hidden
// temporary file in the same folder, which Commit() renames over the final name; a file that
// is never committed is removed again. So a failed write (disk full) leaves no truncated file
// under the final name, and a program watching the folder never sees half a file.
// Errors are thrown as TAtomicFileError.
class TAtomicFile
{
public:
    // Creates the temporary file beside path. mode is the permission asked for at creation
    // (the umask applies).
    explicit TAtomicFile(std::string path, mode_t mode = 0666);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Stores all bytes or throws (Write).
    void Write(const void* data, std::size_t size);
    // Stores all buffers, in order, or throws (Write).
    void Write(const iovec* buffers, int count);
    // Gives the file exactly these permission bits (ignoring the umask).
    void SetMode(mode_t mode);
    // Closes the temporary file and renames it over the final name; throws (Create) when it
    // cannot be put there, for example because a folder of that name stands in the way.
    void Commit();

    const std::string& Path() const { return FPath; }

private:
    void Discard() noexcept;

    std::string FPath;
    std::string FTempPath;
    int FFd = -1;
};
