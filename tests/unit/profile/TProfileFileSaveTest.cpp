#include "TKaptorError.h"
#include "TProfileFile.h"
#include "TSettingsKeys.h"
#include "TTempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ProfileFileSave : public testing::Test
{
protected:
    static void Put(const std::string& path, const std::string& text, mode_t mode = 0644)
    {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static mode_t ModeOf(const std::string& path)
    {
        struct stat status = {};
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FFolder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Saving path fails with the message naming path as given.
    static void ExpectSaveFails(const TProfileFile& file, const std::string& path)
    {
        try {
            file.Save();
            ADD_FAILURE() << "Save() of " << path << " did not fail";
        } catch (const TKaptorError& error) {
            EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
        }
    }

    static TProfileFile Changed(const std::string& path)
    {
        TProfileFile file(path);
        file.WriteInteger("Directory", "JpegQuality", 50);
        return file;
    }

    TTempFolder FTemp;
    const std::string FFolder = FTemp.Path();
    const std::string FPath = FTemp / "kaptor.ini";
};

TEST_F(ProfileFileSave, MissingFileReadsDefaultsAndIsCreatedWithLfLines)
{
    TProfileFile file(FPath);
    EXPECT_EQ(TSettingsKeys::ReadAll(file), TSettingsKeys::Defaults());
    TSettingsKeys::WriteAll(file, TSettingsKeys::Defaults());
    file.Save();
    EXPECT_EQ(Get(FPath), TSettingsKeys::DefaultBlock("\n"));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(ModeOf(FPath), 0666 & ~mask);
    EXPECT_EQ(Names(), std::vector<std::string>{"kaptor.ini"});
}

TEST_F(ProfileFileSave, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    Put(FPath, "; mine\r\n[Directory]\r\nJpegQuality=90\r\nOther=1\r\n", 0640);
    TProfileFile file(FPath);
    EXPECT_EQ(file.ReadInteger("Directory", "JpegQuality", 75), 90);
    file.WriteInteger("Directory", "JpegQuality", 50);
    file.Save();
    EXPECT_EQ(Get(FPath), "; mine\r\n[Directory]\r\nJpegQuality=50\r\nOther=1\r\n");
    EXPECT_EQ(ModeOf(FPath), 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"kaptor.ini"});
}

// Root passes every permission check, so the write bits themselves must stop the save.
TEST_F(ProfileFileSave, ReadOnlyFileIsLeftUntouched)
{
    const std::string old = "[Directory]\nJpegQuality=90\n";
    Put(FPath, old, 0444);
    ExpectSaveFails(Changed(FPath), FPath);
    EXPECT_EQ(Get(FPath), old);
    EXPECT_EQ(ModeOf(FPath), 0444u);
    EXPECT_EQ(Names(), std::vector<std::string>{"kaptor.ini"});
}

TEST_F(ProfileFileSave, ErrorNamesThePathAsGiven)
{
    Put(FPath, "", 0400);
    const std::string asGiven = FFolder + "/./kaptor.ini";
    ExpectSaveFails(Changed(asGiven), asGiven);
}

TEST_F(ProfileFileSave, FolderThatCannotTakeTheFileFails)
{
    Put(FFolder + "/plain", "x");
    ASSERT_EQ(mkdir((FFolder + "/taken.ini").c_str(), 0755), 0);
    for (const std::string& path :
         {FFolder + "/missing/kaptor.ini", FFolder + "/plain/kaptor.ini", FFolder + "/taken.ini"}) {
        SCOPED_TRACE(path);
        ExpectSaveFails(Changed(path), path);
    }
    EXPECT_TRUE(fs::is_directory(FFolder + "/taken.ini"));
    EXPECT_EQ(Get(FFolder + "/plain"), "x");
    EXPECT_EQ(Names(), (std::vector<std::string>{"plain", "taken.ini"}));
}

TEST_F(ProfileFileSave, ReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    const std::string old = "[Directory]\nJpegQuality=90\n";
    Put(FPath, old);
    ASSERT_EQ(chmod(FFolder.c_str(), 0555), 0);
    ExpectSaveFails(Changed(FPath), FPath);
    EXPECT_EQ(Get(FPath), old);
}

TEST_F(ProfileFileSave, UnreadableFileIsNotReplacedByItsDefaults)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    Put(FPath, "[Directory]\nJpegQuality=90\n", 0200);
    ExpectSaveFails(Changed(FPath), FPath);
    ASSERT_EQ(chmod(FPath.c_str(), 0600), 0);
    EXPECT_EQ(Get(FPath), "[Directory]\nJpegQuality=90\n");
}

TEST_F(ProfileFileSave, SymlinkIsWrittenThroughToItsTarget)
{
    ASSERT_EQ(mkdir((FFolder + "/real").c_str(), 0755), 0);
    Put(FFolder + "/real/settings.ini", "[Directory]\nJpegQuality=90\n", 0600);
    ASSERT_EQ(symlink("real/settings.ini", FPath.c_str()), 0);
    TProfileFile file(FPath);
    EXPECT_EQ(file.ReadInteger("Directory", "JpegQuality", 75), 90);
    file.WriteInteger("Directory", "JpegQuality", 50);
    file.Save();
    EXPECT_TRUE(fs::is_symlink(FPath));
    EXPECT_EQ(fs::read_symlink(FPath), "real/settings.ini");
    EXPECT_EQ(Get(FFolder + "/real/settings.ini"), "[Directory]\nJpegQuality=50\n");
    EXPECT_EQ(ModeOf(FFolder + "/real/settings.ini"), 0600u);
}

TEST_F(ProfileFileSave, DanglingSymlinkCreatesItsTarget)
{
    ASSERT_EQ(symlink((FFolder + "/first.ini").c_str(), FPath.c_str()), 0);
    ASSERT_EQ(symlink("second.ini", (FFolder + "/first.ini").c_str()), 0);
    Changed(FPath).Save();
    EXPECT_TRUE(fs::is_symlink(FPath));
    EXPECT_EQ(Get(FFolder + "/second.ini"), "[Directory]\nJpegQuality=50\n");
}

TEST_F(ProfileFileSave, SymlinkToReadOnlyOrLoopFails)
{
    Put(FFolder + "/target.ini", "old", 0444);
    ASSERT_EQ(symlink("target.ini", FPath.c_str()), 0);
    ExpectSaveFails(Changed(FPath), FPath);
    EXPECT_EQ(Get(FFolder + "/target.ini"), "old");
    const std::string loop = FFolder + "/loop.ini";
    ASSERT_EQ(symlink("loop.ini", loop.c_str()), 0);
    ExpectSaveFails(Changed(loop), loop);
    EXPECT_TRUE(fs::is_symlink(loop));
}

TEST_F(ProfileFileSave, OwnerOfTheOldFileIsKept)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    Put(FPath, "[Directory]\n");
    ASSERT_EQ(chown(FPath.c_str(), 12345, 23456), 0);
    Changed(FPath).Save();
    struct stat status = {};
    ASSERT_EQ(stat(FPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 12345u);
    EXPECT_EQ(status.st_gid, 23456u);
    EXPECT_EQ(Get(FPath), "[Directory]\nJpegQuality=50\n");
}

} // namespace
