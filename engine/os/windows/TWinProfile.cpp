#include "TWinProfile.h"

#include "TAtomicFile.h"
#include "TKaptorError.h"
#include "TProfileStorage.h"
#include "TSystemError.h"
#include "TWin32.h"

#include <array>
#include <cerrno>
#include <optional>
#include <windows.h>

namespace {

// The reader's buffer: 2047 bytes of a value and the terminating NUL.
constexpr DWORD KValueBuffer = 2048;

// A default no stored value can be: it tells a missing key from a present one.
constexpr const char* KAbsent = "\x01";

// UTF-8 in the system's ANSI code page; nothing when a character has no spelling there (a
// file name would then name another file, a value come back changed).
std::optional<std::string> Ansi(const std::string& text)
{
    const std::wstring wide = TWin32::Wide(text);
    if (wide.empty())
        return std::string();
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return std::nullopt;
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        ansi.data(), size, nullptr, nullptr);
    return ansi;
}

// What the profile functions gave, in the system's ANSI code page, as UTF-8.
std::string Utf8(const char* ansi, int length)
{
    if (length <= 0)
        return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi, length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, length, wide.data(), size);
    return TWin32::Narrow(wide);
}

// The value, or KAbsent, with ANSI names; the buffer holds the longest value the table allows.
std::string ReadAnsi(const std::string& section, const std::string& key, const char* fallback,
                     const std::string& file)
{
    std::array<char, KValueBuffer> buffer{};
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback,
                                                  buffer.data(), KValueBuffer, file.c_str());
    return std::string(buffer.data(), length);
}

// Closes the handle when it goes out of scope.
struct THandleGuard
{
    HANDLE Handle;
    ~THandleGuard() { CloseHandle(Handle); }
};

bool WriteWhole(HANDLE file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                       nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

// The temporary file is ours until it is in place or removed.
struct TTempGuard
{
    std::wstring Path;
    bool Keep = false;
    ~TTempGuard()
    {
        if (!Keep)
            DeleteFileW(Path.c_str());
    }
};

} // namespace

TWinProfile::TWinProfile(std::string path) : FPath(std::move(path))
{
    if (auto problem = TProfileStorage::Read(FPath, FBytes, FMissing)) {
        FReadProblem = std::move(*problem);
        FBytes.clear();
        return;
    }
    if (auto ansi = Ansi(FPath))
        FAnsiPath = std::move(*ansi);
    else
        FReadProblem = TSystemError::FromErrno(EILSEQ).what();
}

std::string TWinProfile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    if (!FReadProblem.empty() || FMissing)
        return std::string(defaultValue);
    const std::string value = ReadAnsi(std::string(section), std::string(key), KAbsent, FAnsiPath);
    if (value == KAbsent)
        return std::string(defaultValue);
    return Utf8(value.data(), static_cast<int>(value.size()));
}

void TWinProfile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value)
{
    FWrites.push_back({.Section = std::string(section),
                       .Key = std::string(key),
                       .Value = std::string(StoredValue(value))});
}

bool TWinProfile::Unchanged() const
{
    for (const TWrite& write : FWrites) {
        if (ReadString(write.Section, write.Key, KAbsent) != write.Value)
            return false;
    }
    return true;
}

bool TWinProfile::WriteCopy(const std::string& temp, const std::string& ansiTemp) const
{
    {
        // The old bytes first, so that comments and other lines stay; none for a new file.
        const HANDLE file = CreateFileW(TWin32::Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const THandleGuard guard{file};
        if (!WriteWhole(file, FBytes))
            return false;
    }
    for (const TWrite& write : FWrites) {
        const auto value = Ansi(write.Value);
        if (!value || !WritePrivateProfileStringA(write.Section.c_str(), write.Key.c_str(),
                                                  value->c_str(), ansiTemp.c_str()))
            return false;
    }
    // The profile functions may keep what they wrote in a cache: out with it, then onto the
    // disk, so that the file in place never comes back empty after a power cut.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ansiTemp.c_str());
    const HANDLE file = CreateFileW(TWin32::Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const THandleGuard guard{file};
    return FlushFileBuffers(file) != 0;
}

void TWinProfile::Save() const
{
    const TKaptorError failure(CannotWrite(FPath));
    if (!FReadProblem.empty())
        throw failure;
    if (!FMissing && Unchanged())
        return;
    const std::wstring path = TWin32::Wide(FPath);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A read-only file stays as it is, as it would for the profile functions themselves.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        throw failure;
    const std::string temp = TAtomicFile::NextTempPath(TAtomicFile::FolderOf(FPath));
    const auto ansiTemp = Ansi(temp);
    if (!ansiTemp)
        throw failure;
    TTempGuard guard{.Path = TWin32::Wide(temp)};
    if (!WriteCopy(temp, *ansiTemp))
        throw failure;
    // ReplaceFileW carries the old file's security and attributes over to the new one; a file
    // removed meanwhile leaves nothing to replace, and the copy is only moved into its place.
    bool placed = attributes != INVALID_FILE_ATTRIBUTES &&
                  ReplaceFileW(path.c_str(), guard.Path.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    if (!placed &&
        (attributes == INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_FILE_NOT_FOUND))
        placed = MoveFileExW(guard.Path.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!placed)
        throw failure;
    guard.Keep = true;
}
