#include "TAtomicFile.h"

#include "TAtomicFileError.h"
#include "TDiskFlusher.h"
#include "TFilePath.h"
#include "TWin32.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <limits>
#include <windows.h>

// The Windows side of TAtomicFile. The temporary file is opened without FILE_SHARE_DELETE
// for as long as it is written: while its writer runs, nobody can remove or rename it, which is
// how RemoveLeftovers tells a running writer's file from one left by a writer that was killed.

namespace {

[[noreturn]] void Fail(TAtomicFileError::TKind kind, int error, const std::string& path)
{
    throw TAtomicFileError(kind, error, path + ": " + std::strerror(error));
}

[[noreturn]] void FailWin32(TAtomicFileError::TKind kind, const std::string& path)
{
    Fail(kind, TWin32::Errno(GetLastError()), path);
}

HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A CRT descriptor that owns handle, or -1 (the handle then closed).
int DescriptorOf(HANDLE handle)
{
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
    if (fd < 0)
        CloseHandle(handle);
    return fd;
}

// The process runs, ours or another user's (whom we may not ask about).
bool ProcessRuns(DWORD pid)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

// Removes the file at path when no process holds it open and its process is gone: our writers
// hold theirs without sharing deletion, so asking for the right to delete it fails while one
// runs. The process id covers what the handle cannot: a file system that ignores the sharing
// (a network share from another system).
void RemoveIfLeftOver(const std::wstring& path, pid_t owner)
{
    if (owner != static_cast<pid_t>(GetCurrentProcessId()) &&
        ProcessRuns(static_cast<DWORD>(owner)))
        return;
    const HANDLE file = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION info = {};
    // Only a plain file goes: never a folder, a link or a junction of that name.
    if (GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
        FILE_DISPOSITION_INFO disposition = {};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    }
    CloseHandle(file);
}

} // namespace

TAtomicFile::TAtomicFile(std::string path, mode_t) : FPath(std::move(path))
{
    // Windows has no permission bits to ask for: the file takes its folder's security.
    const std::string folder = FolderOf(FPath);
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        FTempPath = NextTempPath(folder);
        const HANDLE file =
            CreateFileW(TWin32::Wide(FTempPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            FFd = DescriptorOf(file);
            if (FFd >= 0)
                return;
            DeleteFileW(TWin32::Wide(FTempPath).c_str());
            error = ERROR_NOT_ENOUGH_MEMORY;
            break;
        }
        error = GetLastError();
    }
    FTempPath.clear();
    Fail(TAtomicFileError::TKind::Create, TWin32::Errno(error), FPath);
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

void TAtomicFile::Discard() noexcept
{
    if (FFd >= 0) {
        _close(FFd);
        FFd = -1;
    }
    if (!FTempPath.empty()) {
        DeleteFileW(TWin32::Wide(FTempPath).c_str());
        FTempPath.clear();
    }
}

void TAtomicFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(HandleOf(FFd), bytes, chunk, &written, nullptr))
            FailWin32(TAtomicFileError::TKind::Write, FPath);
        if (written == 0)
            Fail(TAtomicFileError::TKind::Write, ENOSPC, FPath);
        bytes += written;
        size -= written;
    }
}

void TAtomicFile::Write(const iovec* buffers, int count)
{
    for (int i = 0; i < count; ++i)
        Write(buffers[i].iov_base, buffers[i].iov_len);
}

void TAtomicFile::SetMode(mode_t)
{
    // No permission bits on Windows; the file keeps the security its folder gives it.
}

void TAtomicFile::Flush()
{
    if (!FlushFileBuffers(HandleOf(FFd)))
        FailWin32(TAtomicFileError::TKind::Write, FPath);
}

void TAtomicFile::Commit()
{
    if (FFd < 0)
        Fail(TAtomicFileError::TKind::Write, EBADF, FPath);
    const int closed = _close(FFd);
    FFd = -1;
    if (closed != 0) {
        const int error = errno;
        Discard();
        Fail(TAtomicFileError::TKind::Write, error, FPath);
    }
    if (!MoveFileExW(TWin32::Wide(FTempPath).c_str(), TWin32::Wide(FPath).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
        const int error = TWin32::Errno(GetLastError());
        Discard();
        Fail(TAtomicFileError::TKind::Create, error, FPath);
    }
    FTempPath.clear();
}

void TAtomicFile::CommitReplacing()
{
    if (FFd < 0)
        Fail(TAtomicFileError::TKind::Write, EBADF, FPath);
    const int closed = _close(FFd);
    FFd = -1;
    if (closed != 0) {
        const int error = errno;
        Discard();
        Fail(TAtomicFileError::TKind::Write, error, FPath);
    }
    const std::wstring temp = TWin32::Wide(FTempPath);
    if (ReplaceFileW(TWin32::Wide(FPath).c_str(), temp.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        FTempPath.clear();
        return;
    }
    // No file to replace (or one that ReplaceFileW cannot take): a plain move.
    if (GetLastError() == ERROR_FILE_NOT_FOUND &&
        MoveFileExW(temp.c_str(), TWin32::Wide(FPath).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        FTempPath.clear();
        return;
    }
    const int error = TWin32::Errno(GetLastError());
    Discard();
    Fail(TAtomicFileError::TKind::Create, error, FPath);
}

namespace {

// Hands the flusher a handle of the file now in place: our own handle kept the file from being
// renamed, so the flusher gets a new one, which may write (FlushFileBuffers asks for that).
void FlushInBackground(TDiskFlusher& flusher, const std::string& path)
{
    const HANDLE file = CreateFileW(TWin32::Wide(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const int fd = DescriptorOf(file);
    if (fd >= 0)
        flusher.Flush(fd, path);
}

} // namespace

void TAtomicFile::Commit(TDiskFlusher& flusher)
{
    // Windows replaces no file that a handle holds open, and the flusher may still hold the
    // one under our name: it lets go of its files first. Numbered saves never replace a file,
    // so only a save over an existing one waits for the disk.
    if (GetFileAttributesW(TWin32::Wide(FPath).c_str()) != INVALID_FILE_ATTRIBUTES)
        flusher.Drain();
    Commit();
    FlushInBackground(flusher, FPath);
}

bool TAtomicFile::CommitNew(TDiskFlusher& flusher)
{
    if (FFd >= 0) {
        const int closed = _close(FFd);
        FFd = -1;
        if (closed != 0) {
            const int error = errno;
            Discard();
            Fail(TAtomicFileError::TKind::Write, error, FPath);
        }
    }
    if (FTempPath.empty())
        Fail(TAtomicFileError::TKind::Write, EBADF, FPath);
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (!MoveFileExW(TWin32::Wide(FTempPath).c_str(), TWin32::Wide(FPath).c_str(), 0)) {
        const DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
            return false;
        Discard();
        Fail(TAtomicFileError::TKind::Create, TWin32::Errno(code), FPath);
    }
    FTempPath.clear();
    FlushInBackground(flusher, FPath);
    return true;
}

void TAtomicFile::RemoveLeftovers(const std::string& folder)
{
    const std::wstring base = TWin32::Wide(TFilePath::WithSeparator(folder));
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileExW((base + L".kaptor-*.part").c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (const auto owner = TempFileOwner(TWin32::Narrow(found.cFileName)))
            RemoveIfLeftOver(base + found.cFileName, *owner);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
