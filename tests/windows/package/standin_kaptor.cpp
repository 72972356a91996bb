// A test fixture, not the tool: what the package test needs of a kaptor.exe until the Windows
// build makes the real one. Like the tool it is resident once (the mutex KaptorMutex), writes
// its settings when it starts and one file into its save folder on --capture, ends on --quit,
// and keeps the two layouts: beside the program for a portable copy, %APPDATA%\Kaptor and
// Pictures\Kaptor for a copy under the user's Programs folder (where the installer puts it).
//
//   standin_kaptor              stay resident until --quit
//   standin_kaptor --capture    write <yyyymmdd>.<nnn>.txt into the save folder (1 if none runs)
//   standin_kaptor --quit       end the resident one (1 if none runs)
#include <cstring>
#include <cwchar>
#include <shlobj.h>
#include <string>
#include <windows.h>

namespace {

const wchar_t* const MutexName = L"KaptorMutex";
const wchar_t* const QuitEventName = L"KaptorStandInQuit";

std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)))
        result = path;
    CoTaskMemFree(path);
    return result;
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

bool IsInstalled()
{
    // Wine has no FOLDERID_UserProgramFiles; Windows puts it here.
    std::wstring programs = KnownFolder(FOLDERID_UserProgramFiles);
    if (programs.empty())
        programs = KnownFolder(FOLDERID_LocalAppData) + L"\\Programs";
    programs += L"\\";
    const std::wstring folder = ProgramFolder() + L"\\";
    return _wcsnicmp(folder.c_str(), programs.c_str(), programs.size()) == 0;
}

std::wstring SettingsFile()
{
    if (!IsInstalled())
        return ProgramFolder() + L"\\kaptor.ini";
    const std::wstring folder = KnownFolder(FOLDERID_RoamingAppData) + L"\\Kaptor";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\kaptor.ini";
}

std::wstring SaveFolder()
{
    const std::wstring folder = IsInstalled() ? KnownFolder(FOLDERID_Pictures) + L"\\Kaptor"
                                              : ProgramFolder() + L"\\Backup";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool WriteFileOf(const std::wstring& path, const char* text, DWORD creation = CREATE_ALWAYS)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text, DWORD(std::strlen(text)), &written, nullptr) != 0;
    CloseHandle(file);
    return ok;
}

bool IsRunning()
{
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, MutexName);
    if (mutex == nullptr)
        return false;
    CloseHandle(mutex);
    return true;
}

int Resident()
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName);
    if (mutex == nullptr)
        return 1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return 0;
    }
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, QuitEventName);
    int status = 1;
    if (quit != nullptr && WriteFileOf(SettingsFile(), "[Setting]\r\nStandIn=1\r\n")) {
        WaitForSingleObject(quit, INFINITE);
        status = 0;
    }
    if (quit != nullptr)
        CloseHandle(quit);
    CloseHandle(mutex);
    return status;
}

int Capture()
{
    if (!IsRunning())
        return 1;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::wstring folder = SaveFolder();
    for (unsigned number = 1; number <= 999; ++number) {
        wchar_t name[32];
        std::swprintf(name, 32, L"\\%04u%02u%02u.%03u.txt", now.wYear, now.wMonth, now.wDay,
                      number);
        if (WriteFileOf(folder + name, "stand-in capture\r\n", CREATE_NEW))
            return 0;
    }
    return 1;
}

int Quit()
{
    HANDLE quit = OpenEventW(EVENT_MODIFY_STATE, FALSE, QuitEventName);
    if (quit == nullptr)
        return 1;
    SetEvent(quit);
    CloseHandle(quit);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 1)
        return Resident();
    if (argc == 2 && std::wcscmp(argv[1], L"--capture") == 0)
        return Capture();
    if (argc == 2 && std::wcscmp(argv[1], L"--quit") == 0)
        return Quit();
    return 2;
}
