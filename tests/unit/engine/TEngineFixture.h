#pragma once

#include "TDiskFlusher.h"
#include "TFakePorts.h"
#include "TFileSystem.h"
#include "TTempFolder.h"
#include "TTestEngine.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// An engine over recording fakes whose executable lies in a private temporary folder, so its
// settings file and Backup folder are the test's own. The working directory is put back
// afterwards, as EnsureSaveFolder moves it.
class TEngineFixture : public ::testing::Test
{
protected:
    TEngineFixture()
    {
        char cwd[PATH_MAX] = {};
        if (getcwd(cwd, sizeof cwd))
            FOldCwd = cwd;
        FPorts.FExecutable.FPath = FTemp / "kaptor";
    }
    ~TEngineFixture() override
    {
        if (!FOldCwd.empty() && chdir(FOldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << FOldCwd;
    }

    // Settings loaded from no file, then a save folder of the test's own.
    void UseFreshSettings()
    {
        FEngine.LoadSettings();
        FEngine.Settings().SaveFileDir = Backup();
        std::filesystem::create_directory(Backup());
    }

    std::string Backup() const { return FTemp / "Backup"; }
    // A path as the engine makes it on the running system: Windows' form has "\" only.
    static std::string SystemForm(std::string path)
    {
        if (TFileSystem::System() == TSystem::Windows)
            std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    // Removes the save folder with all in it. Windows refuses to remove the working directory,
    // where EnsureSaveFolder puts us, or a folder with files still open (the flusher's), so the
    // test's own folder becomes the working one and the flusher lets go first.
    void RemoveBackup() const
    {
        TDiskFlusher::Shared().Drain();
        std::filesystem::current_path(FTemp.Path());
        std::filesystem::remove_all(Backup());
    }
    // A symbolic link at path to target; false where the system gives us none (Windows
    // without the right to make links, Wine), and the test then leaves the case out.
    static bool MakeLink(const std::string& target, const std::string& path, bool folder = false)
    {
        std::error_code error;
        if (folder)
            std::filesystem::create_directory_symlink(target, path, error);
        else
            std::filesystem::create_symlink(target, path, error);
#ifdef _WIN32
        return !error;
#else
        EXPECT_FALSE(error) << path;
        return true;
#endif
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The names in a folder, sorted; hidden temporary files included, so a left-over shows.
    static std::vector<std::string> Entries(const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::uint32_t Le32(const std::string& bytes, std::size_t at)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value |= std::uint32_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
        return value;
    }
    static bool IsJpeg(const std::string& bytes)
    {
        return bytes.size() > 4 && bytes.compare(0, 2, "\xFF\xD8") == 0;
    }
    // biBitCount of a BMP file, 0 when the bytes are no BMP.
    static int BmpBitCount(const std::string& bytes)
    {
        if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
            return 0;
        return static_cast<unsigned char>(bytes[28]) | (static_cast<unsigned char>(bytes[29]) << 8);
    }

    TTempFolder FTemp;
    TFakePorts FPorts;
    TTestEngine FEngine{FPorts.Ports()};
    std::string FOldCwd;
};
