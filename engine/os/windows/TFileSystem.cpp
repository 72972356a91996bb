#include "TFileSystem.h"

#include "TFilePath.h"
#include "TWin32.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace {

struct THandle
{
    HANDLE Value;
    ~THandle()
    {
        if (Value != INVALID_HANDLE_VALUE)
            CloseHandle(Value);
    }
};

// Nothing under the name, nor maybe the folder above it.
bool Missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

TSystem TFileSystem::System()
{
    return TSystem::Windows;
}

TFileSystem::TEntry TFileSystem::EntryOf(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(TWin32::Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Missing(GetLastError()) ? TEntry::None : TEntry::Unknown;
    // A junction or a symbolic link to a folder is not the folder itself.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return TEntry::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TEntry::Folder : TEntry::Other;
}

TFileSystem::TEntry TFileSystem::TargetOf(const std::string& path)
{
    // Opened without any access: only the attributes of what the name leads to are read.
    const THandle file{CreateFileW(TWin32::Wide(path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    BY_HANDLE_FILE_INFORMATION info = {};
    if (file.Value == INVALID_HANDLE_VALUE)
        return Missing(GetLastError()) ? TEntry::None : TEntry::Unknown;
    if (!GetFileInformationByHandle(file.Value, &info))
        return TEntry::Unknown;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TEntry::Folder : TEntry::Other;
}

bool TFileSystem::MakeFolder(const std::string& path, unsigned)
{
    // The folder takes the permissions its parent hands down.
    return CreateDirectoryW(TWin32::Wide(path).c_str(), nullptr) != 0;
}

bool TFileSystem::EnterFolder(const std::string& path)
{
    return SetCurrentDirectoryW(TWin32::Wide(path).c_str()) != 0;
}

std::vector<std::string> TFileSystem::Names(const std::string& folder)
{
    std::vector<std::string> names;
    const std::string pattern = TFilePath::WithSeparator(folder);
    WIN32_FIND_DATAW found = {};
    const HANDLE search =
        FindFirstFileExW(TWin32::Wide(pattern + "*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(TWin32::Narrow(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool TFileSystem::MayWrite(const std::string& path)
{
    const std::wstring wide = TWin32::Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;
    // The file's security decides the rest: it opens for writing, or not.
    const THandle file{CreateFileW(wide.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    return file.Value != INVALID_HANDLE_VALUE;
}

int TFileSystem::SyncFolder(const std::string&, int (*)(int fd))
{
    // NTFS journals the entries of its folders; Windows offers no flush of a folder to an
    // ordinary user.
    return 0;
}

int TFileSystem::SyncData(int fd)
{
    // _commit is FlushFileBuffers on the descriptor's handle.
    return _commit(fd);
}

int TFileSystem::SyncAll(int fd)
{
    return _commit(fd);
}

void TFileSystem::Close(int fd)
{
    _close(fd);
}
