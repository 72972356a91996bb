#pragma once

#include "TAtomicFile.h"
#include "TAtomicFileError.h"
#include "TIoVec.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// One file of the picture and text writers. The bytes go through TAtomicFile, so the file shows
// up under its name only once it is complete; failures leave as TKaptorError with the user's
// messages: "ファイル %s を作成できません" (the full path) when the file cannot be made or put
// in place, "ストリームへの書き込みエラー" when fewer bytes are stored than given.
class TSaveFile
{
public:
    // The next free save name, for a numbered file whose name was taken before it was put in
    // place; throws TKaptorError when no name is left.
    using TNextName = std::function<std::string()>;

    // Makes the file with the permission bits of mode (the umask applies); throws the creation
    // message when the folder is missing or not writable, or when a folder or a read-only file
    // stands under the name.
    explicit TSaveFile(std::string path, mode_t mode = 0666);
    // A numbered file: its commit never replaces a file, and a name taken since it was chosen
    // (by another program, or a second copy of the tool on a shared folder) is left as it is
    // while the file moves on to the names next gives.
    TSaveFile(std::string path, mode_t mode, TNextName next);

    // Stores all bytes or throws the write message.
    void Write(const void* data, std::size_t size);
    // Stores all buffers, in order, or throws the write message.
    void Write(const iovec* buffers, int count);
    // Puts the complete file under its name (replacing a file there unless numbered), and has
    // it brought onto the disk in the background (TDiskFlusher); throws like the above.
    void Commit();
    // Where the file went, after a numbered commit that had to move on.
    const std::string& Path() const { return FPath; }

    static std::string CreateMessage(const std::string& path);
    static std::string WriteMessage();

private:
    [[noreturn]] void Fail(const TAtomicFileError& error) const;

    std::string FPath;
    std::optional<TAtomicFile> FFile;
    TNextName FNext;
};
