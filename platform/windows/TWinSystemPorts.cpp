/*
 * Answers questions about the local date, the program's path, environment variables, folders and
 * files through Win32 calls. Names and paths come in as UTF-8 and pass through Wide before a call;
 * text from the system goes back through Utf8. The classes keep no state between calls, so they
 * need no order. A failed lookup comes back as an empty string, nullopt or false.
 */
#include "TWinSystemPorts.h"

#include <algorithm>
#include <cstdio>
#include <shlobj.h>
#include <vector>
#include <windows.h>

namespace {

std::wstring Wide(const std::string& text)
{
    // The conversion call treats a length of zero as an error, so empty text never reaches it.
    if (text.empty())
        return {};
    // The first call only measures. Because the byte count is passed explicitly, the length
    // includes no terminator and the string holds exactly the text.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
    return bytes;
}

// Closes a file handle at the end of its scope.
struct THandleCloser
{
    HANDLE Handle;
    ~THandleCloser()
    {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so that is the value
        // with nothing to close.
        if (Handle != INVALID_HANDLE_VALUE)
            CloseHandle(Handle);
    }
};

} // namespace

std::string TWinClock::TodayYyyymmdd()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[16] = {};
    std::snprintf(text, sizeof text, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

std::string TWinExecutable::ExecutablePath()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A buffer that is too small gets a cut path and a length equal to its size, so only a
        // smaller length proves the path whole. Otherwise the buffer doubles, from 260 to 520 to
        // 1040, and the call is repeated.
        if (length < path.size()) {
            return Utf8(std::wstring(path.data(), length));
        }
        path.resize(path.size() * 2);
    }
}

std::optional<std::string> TWinEnvironment::Variable(const std::string& name)
{
    const std::wstring wideName = Wide(name);
    // This size counts the terminator, while the second call's length does not: the value abc
    // gives 4, then 3. A variable that is set but empty gives 1, then 0, and so returns an empty
    // string, distinct from nullopt.
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(length);
    return Utf8(value);
}

std::string TWinEnvironment::HomeFolder()
{
    // A variable that is set but empty counts as missing here and falls through to the system's
    // profile folder.
    if (const std::optional<std::string> profile = Variable("USERPROFILE");
        profile && !profile->empty())
        return *profile;
    PWSTR folder = nullptr;
    std::string home;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder)))
        home = Utf8(folder);
    // Reached on success and failure alike; CoTaskMemFree accepts null.
    CoTaskMemFree(folder);
    return home;
}

std::optional<std::string> TWinEnvironment::KnownFolder(TKnownFolder which)
{
    PWSTR folder = nullptr;
    std::optional<std::string> path;
    if (SUCCEEDED(SHGetKnownFolderPath(which == TKnownFolder::Settings ? FOLDERID_RoamingAppData
                                                                       : FOLDERID_Pictures,
                                       0, nullptr, &folder)) &&
        folder != nullptr && *folder != L'\0')
        path = Utf8(folder);
    CoTaskMemFree(folder);
    return path;
}

bool TWinEnvironment::CanWriteFolder(const std::string& folder)
{
    const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The process id keeps the probes of two running instances apart, and CREATE_NEW fails rather
    // than opening a file that already exists.
    const std::wstring probe =
        Wide(folder) + L"\\.kaptor-write-test-" + std::to_wstring(GetCurrentProcessId());
    const THandleCloser file{CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                         nullptr)};
    // The result is worked out before file goes out of scope; closing the handle then deletes the
    // probe.
    return file.Handle != INVALID_HANDLE_VALUE;
}

bool TWinEnvironment::IsFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> TWinEnvironment::ReadFile(const std::string& path, std::size_t limit)
{
    const THandleCloser file{CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.Handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
        DWORD read = 0;
        // Never asks for more than is left of limit: with a limit of 100000 the requests are at
        // most 65536 and then 34464 bytes. A longer file is returned cut at limit, without an
        // error.
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, limit - bytes.size()));
        if (!::ReadFile(file.Handle, buffer, wanted, &read, nullptr))
            return std::nullopt;
        // A successful read of zero bytes is the end of the file.
        if (read == 0)
            break;
        bytes.append(buffer, read);
    }
    return bytes;
}
