// How the engine splits and joins paths on each system, and that the program follows the rules
// of the system it runs on (this test also runs as a Windows program under Wine).
#include "TFilePath.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr TSystem L = TSystem::Linux;
constexpr TSystem W = TSystem::Windows;

struct TJoinCase
{
    TSystem System;
    const char* Folder;
    const char* Name;
    const char* Joined;
};

const TJoinCase KJoinCases[] = {
    {L, "/tools/Backup", "n.Jpg", "/tools/Backup/n.Jpg"},
    {L, "/tools/Backup/", "n.Jpg", "/tools/Backup/n.Jpg"},
    {L, "/", "n.Jpg", "/n.Jpg"},
    {L, "", "n.Jpg", "/n.Jpg"},
    // "\" is an ordinary character of a Linux name, and is kept.
    {L, "/a\\b", "n", "/a\\b/n"},
    {L, "/a\\", "n", "/a\\/n"},
    {L, "/tools/保存", "n", "/tools/保存/n"},
    {W, "Z:\\proc", "20261220.000.Bmp", "Z:\\proc\\20261220.000.Bmp"},
    {W, "Z:\\proc\\", "n", "Z:\\proc\\n"},
    // A folder the user gave with "/" stays as stored; the path made from it is Windows' own.
    {W, "Z:/proc", "n", "Z:\\proc\\n"},
    {W, "Z:/proc/", "n", "Z:\\proc\\n"},
    {W, "C:\\a/b", "n", "C:\\a\\b\\n"},
    {W, "C:", "n", "C:\\n"},
    {W, "C:\\", "n", "C:\\n"},
    {W, "\\\\srv\\share", "n", "\\\\srv\\share\\n"},
    {W, "//srv/share", "n", "\\\\srv\\share\\n"},
    {W, "", "n", "\\n"},
    {W, "C:\\Users\\u", "Kaptor/kaptor.ini", "C:\\Users\\u\\Kaptor\\kaptor.ini"},
    // No trail byte of a UTF-8 character is a separator.
    {W, "C:\\保存", "n", "C:\\保存\\n"},
};

TEST(TFilePathTest, JoinsWithTheSystemsSeparatorInTheSystemsForm)
{
    for (const TJoinCase& c : KJoinCases) {
        SCOPED_TRACE(std::string(c.System == W ? "Windows: " : "Linux: ") + c.Folder);
        EXPECT_EQ(TFilePath::Joined(c.Folder, c.Name, c.System), c.Joined);
        const std::string joined = c.Joined;
        EXPECT_EQ(TFilePath::WithSeparator(c.Folder, c.System),
                  joined.substr(0, joined.size() - std::string(c.Name).size()));
    }
}

TEST(TFilePathTest, SplitsAtEitherSeparatorOnWindowsAndOnlyAtSlashOnLinux)
{
    struct TCase
    {
        TSystem System;
        const char* Path;
        std::size_t Last;
    };
    constexpr std::size_t none = std::string::npos;
    const TCase cases[] = {
        {L, "/a/b", 2},    {L, "/a\\b", 0},   {L, "a\\b", none}, {L, "", none},  {W, "C:\\a\\b", 4},
        {W, "C:\\a/b", 4}, {W, "C:/a\\b", 4}, {W, "C:b", none},  {W, "C:\\", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(TFilePath::LastSeparator(c.Path, c.System), c.Last);
    }
    EXPECT_TRUE(TFilePath::IsSeparator('/', L));
    EXPECT_FALSE(TFilePath::IsSeparator('\\', L));
    EXPECT_TRUE(TFilePath::IsSeparator('/', W));
    EXPECT_TRUE(TFilePath::IsSeparator('\\', W));
    EXPECT_FALSE(TFilePath::IsSeparator(':', W));
}

// Without a system named, the rules are those of the system the program runs on: on Windows
// the program's own paths read with "\".
TEST(TFilePathTest, TheRulesByDefaultAreThoseOfTheRunningSystem)
{
#ifdef _WIN32
    const TSystem running = W;
#else
    const TSystem running = L;
#endif
    EXPECT_EQ(TFileSystem::System(), running);
    for (const TJoinCase& c : KJoinCases) {
        if (c.System != running)
            continue;
        SCOPED_TRACE(c.Folder);
        EXPECT_EQ(TFilePath::Joined(c.Folder, c.Name), c.Joined);
    }
    EXPECT_EQ(TFilePath::Separator(), running == W ? '\\' : '/');
}

} // namespace
