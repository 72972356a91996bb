#pragma once

#include "TIoVec.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

// A file that appears under its name only when it is complete. The bytes go to a hidden
// temporary file in the same folder, which Commit() renames over the final name; a file that
// is never committed is removed again. So a failed write (disk full) leaves no truncated file
// under the final name, and a program watching the folder never sees half a file.
// Errors are thrown as TAtomicFileError.
//
// The temporary file is named ".kaptor-<pid>-<n>.part" (the writer's process id, a count of
// the process) and holds an exclusive flock while it is open, so that a writer that is killed
// in the middle can be told from one that still runs: see RemoveLeftovers.
class TDiskFlusher;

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
    // Waits until the bytes written so far are on the disk (fdatasync); throws (Write). A file
    // renamed into place before its bytes reach the disk can come back empty after a power
    // cut; Commit() alone does not wait, as a save of a screen capture cannot afford it.
    void Flush();
    // Closes the temporary file and renames it over the final name; throws (Create) when it
    // cannot be put there, for example because a folder of that name stands in the way.
    void Commit();
    // Commit() over an existing file that keeps the replaced file's own security and attributes
    // where the system can carry them over (ReplaceFileW on Windows; a rename elsewhere, after
    // which the caller gives the mode back itself).
    void CommitReplacing();
    // Commit(), then the flusher brings the file's data and its folder entry onto the disk in
    // the background: the file is in place at once, and safe from a power cut moments later.
    void Commit(TDiskFlusher& flusher);
    // Commit(flusher) that never replaces a file: false, with the temporary file kept, when an
    // entry already stands under the name (one made since the name was found free), so that
    // the caller can Retarget and try again. The check and the move are one step of the system.
    bool CommitNew(TDiskFlusher& flusher);
    // Another final name in the same folder, for a file not yet committed.
    void Retarget(std::string path) { FPath = std::move(path); }

    const std::string& Path() const { return FPath; }
    // The folder a path's file lies in: "." for a bare name, "/" for a file of the root.
    static std::string FolderOf(const std::string& path);

    // The process id in the name of one of our temporary files; nothing for every other name,
    // so a name is ours only in exactly the shape we give it (decimal numbers without leading
    // zeros, a process id from 1 to 2^31 - 1, a count that fits 32 bits).
    static std::optional<pid_t> TempFileOwner(std::string_view name);
    // Removes from folder the temporary files that writers killed in the middle left behind.
    // Only regular files of our naming that belong to the user we run as go, never through a
    // symbolic link, and only when no
    // process holds the file's lock and its process id runs no process (or is this process's:
    // our own open files hold their lock). A process id that a later process has taken keeps
    // its file until a start that finds the id free. Anything that cannot be checked or removed
    // stays; nothing is reported.
    static void RemoveLeftovers(const std::string& folder);

    // A fresh name for a temporary file in folder: ours, in the shape TempFileOwner reads, so
    // that RemoveLeftovers takes it when its writer was killed.
    static std::string NextTempPath(const std::string& folder);

private:
    void Discard() noexcept;

    std::string FPath;
    std::string FTempPath;
    int FFd = -1;
    // The descriptor CommitNew keeps for the flusher while it looks for a free name.
    int FFlushFd = -1;
};
