#include "TSaveFile.h"

#include "TDiskFlusher.h"
#include "TFileSystem.h"
#include "TKaptorError.h"
#include "TTextCatalog.h"

namespace {

// Names a numbered commit tries after the first before it gives up: each taken one was made
// in the moment between the search and the commit, so a few are already a crowded folder.
constexpr int KMaxMoves = 1000;

} // namespace

TSaveFile::TSaveFile(std::string path, mode_t mode) : FPath(std::move(path))
{
    // The rename at the end would put the file in place of a read-only one, which creating the
    // file under its own name would not have been allowed to change; a folder of that name is
    // refused here too, so nothing is written for either.
    const TFileSystem::TEntry entry = TFileSystem::TargetOf(FPath);
    if (entry == TFileSystem::TEntry::Folder ||
        (entry == TFileSystem::TEntry::Other && !TFileSystem::MayWrite(FPath)))
        throw TKaptorError(CreateMessage(FPath));
    try {
        FFile.emplace(FPath, mode);
    } catch (const TAtomicFileError& error) {
        Fail(error);
    }
}

TSaveFile::TSaveFile(std::string path, mode_t mode, TNextName next)
    : TSaveFile(std::move(path), mode)
{
    FNext = std::move(next);
}

void TSaveFile::Write(const void* data, std::size_t size)
{
    try {
        FFile->Write(data, size);
    } catch (const TAtomicFileError& error) {
        Fail(error);
    }
}

void TSaveFile::Write(const iovec* buffers, int count)
{
    try {
        FFile->Write(buffers, count);
    } catch (const TAtomicFileError& error) {
        Fail(error);
    }
}

void TSaveFile::Commit()
{
    try {
        if (!FNext) {
            FFile->Commit(TDiskFlusher::Shared());
            return;
        }
        for (int moves = 0; !FFile->CommitNew(TDiskFlusher::Shared()); ++moves) {
            if (moves == KMaxMoves)
                throw TKaptorError(CreateMessage(FPath));
            FPath = FNext();
            FFile->Retarget(FPath);
        }
    } catch (const TAtomicFileError& error) {
        Fail(error);
    }
}

std::string TSaveFile::CreateMessage(const std::string& path)
{
    return TTextCatalog::Format(TTextId::CannotCreateFile, {path});
}

std::string TSaveFile::WriteMessage()
{
    return TTextCatalog::Text(TTextId::StreamWriteError);
}

void TSaveFile::Fail(const TAtomicFileError& error) const
{
    if (error.Kind() == TAtomicFileError::TKind::Create)
        throw TKaptorError(CreateMessage(FPath));
    throw TKaptorError(WriteMessage());
}
