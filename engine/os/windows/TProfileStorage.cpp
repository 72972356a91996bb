#include "TProfileStorage.h"

#include "TAtomicFile.h"
#include "TAtomicFileError.h"
#include "TProfileFile.h"
#include "TSystemError.h"
#include "TTextCatalog.h"
#include "TWin32.h"
#include "TWinProfile.h"

#include <array>
#include <windows.h>

std::optional<std::string> TProfileStorage::Read(const std::string& path, std::string& text,
                                                 bool& missing)
{
    missing = false;
    const HANDLE file = CreateFileW(TWin32::Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (missing)
            return std::nullopt;
        // A folder under the name opens only for its attributes: it is no file to read.
        const DWORD attributes = GetFileAttributesW(TWin32::Wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return std::string(TTextCatalog::Text(TTextId::NotARegularFile));
        return std::string(TSystemError::FromErrno(TWin32::Errno(error)).what());
    }
    std::optional<std::string> problem;
    LARGE_INTEGER size = {};
    // Only a file on a disk: a pipe or a device in its place could hold the caller up.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size))
        problem = TTextCatalog::Text(TTextId::NotARegularFile);
    else if (static_cast<unsigned long long>(size.QuadPart) > TProfileFile::MaxFileBytes)
        problem = TTextCatalog::Text(TTextId::SettingsFileTooLarge);
    std::array<char, 65536> buffer{};
    while (!problem) {
        DWORD count = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
            problem = TSystemError::FromErrno(TWin32::Errno(GetLastError())).what();
            break;
        }
        if (count == 0)
            break;
        if (text.size() + count > TProfileFile::MaxFileBytes) {
            problem = TTextCatalog::Text(TTextId::SettingsFileTooLarge);
            break;
        }
        text.append(buffer.data(), count);
    }
    CloseHandle(file);
    return problem;
}

std::optional<std::string> TProfileStorage::Target(const std::string& path)
{
    // ReplaceFileW writes through to the file a link names.
    return path;
}

bool TProfileStorage::Store(const std::string& target, const std::string& text)
{
    const DWORD attributes = GetFileAttributesW(TWin32::Wide(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return false;
    try {
        TAtomicFile file(target);
        file.Write(text.data(), text.size());
        // Every setting lives in this one file, which must not come back empty after a power
        // cut.
        file.Flush();
        file.CommitReplacing();
    } catch (const TAtomicFileError&) {
        return false;
    }
    return true;
}

std::unique_ptr<TProfile> TProfileStorage::Open(const std::string& path)
{
    return std::make_unique<TWinProfile>(path);
}
