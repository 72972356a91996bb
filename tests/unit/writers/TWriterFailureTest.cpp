/*
 * Makes saves fail, or gives them no format or no pixels, and checks both the error text and what
 * is left on disk. Saves() supplies one closure per kind of file, and the failure tests run them
 * one after another on paths in a temporary folder. ErrorOf and its variants turn the thrown error
 * into a string, some of them after changing the limits or the user the save runs under. Names
 * then lists the folder, so a leftover temporary file fails a test just as a wrong message does.
 * What depends on permissions, size limits or mounts is split by _WIN32.
 */
#include "TCaptureSettings.h"
#include "TErrorInChild.h"
#include "TKaptorError.h"
#include "TPicture.h"
#include "TPictureWriter.h"
#include "TPosixOnly.h"
#include "TTempFolder.h"
#include "TTextWriter.h"
#include "TWriterFiles.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

namespace {

using WriterFiles::Names;
using WriterFiles::ReadBytes;

// Ends the creation error, which reads "ファイル ", the path, a space, then this text. The write error
// below is compared whole and carries no path, so the two failures cannot be mistaken for each
// other.
const std::string CreateMessage = "を作成できません";
const std::string WriteMessage = "ストリームへの書き込みエラー";

// One save of each kind the writers make: JPEG, BMP, PNG, text.
struct TSave
{
    // Serves only to tell the kinds apart in failure output; nothing is chosen by it.
    const char* Name;
    // Includes the dot, since the tests append it straight to a base name.
    const char* Extension;
    std::function<void(const std::string&)> Run;
};

// Fills the whole pixel memory from a fixed seed, so the picture is the same in every run. Noise
// hardly compresses, which keeps the JPEG and PNG files big enough to hit the limits.
TPicture Noise(std::int32_t width, std::int32_t height)
{
    TPicture picture(width, height, TPixelFormat::Bgrx32);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < picture.ByteSize(); ++i) {
        // Unsigned arithmetic wraps modulo 2^32. The byte comes from bits 16 to 23 because the low
        // bits of such a generator repeat after a few steps; from seed 7 the first step gives
        // 3429651764, whose byte is 108.
        seed = seed * 1103515245u + 12345u;
        picture.Data()[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    return picture;
}

// Each save is large enough to go past the small limits below.
const std::vector<TSave>& Saves()
{
    // Static, so the closures below can use it without a capture and it outlives every call. It is
    // built once, on the first call, before the list that refers to it.
    static const TPicture picture = Noise(512, 512);
    static const std::vector<TSave> saves = {
        {"JPEG", ".Jpg",
         [](const std::string& path) {
             TPictureWriter::Write(picture, path, TPictureFileType::Jpeg, 90);
         }},
        {"BMP", ".Bmp",
         [](const std::string& path) {
             TPictureWriter::Write(picture, path, TPictureFileType::Bmp, 90);
         }},
        {"PNG", ".Png",
         [](const std::string& path) {
             TPictureWriter::Write(picture, path, TPictureFileType::Png, 90);
         }},
        {"text", ".txt",
         [](const std::string& path) { TTextWriter::Write(std::string(300000, 'x'), path); }},
    };
    return saves;
}

// Gives the message of the error the save throws, or "" when it throws none, so one comparison
// covers both outcomes.
std::string ErrorOf(const std::function<void()>& save)
{
    return TErrorInChild::ErrorOf(save);
}

#ifndef _WIN32
std::string ErrorInChild(const std::function<bool()>& prepare, const std::function<void()>& save)
{
    return TErrorInChild::Run(prepare, save);
}

std::string ErrorUnderFileSizeLimit(rlim_t limit, const std::function<void()>& save)
{
    return TErrorInChild::UnderFileSizeLimit(limit, save);
}

// Permission bits do not bind root, so root runs the save as the user "nobody".
constexpr uid_t Nobody = 65534;

// Runs the save where permission bits count: directly for an ordinary user, after dropping
// privileges for root.
std::string ErrorWithoutPrivileges(const std::function<void()>& save)
{
    if (geteuid() != 0)
        return ErrorOf(save);
    // The group must go first: once setuid has given up root, setgid would be refused. Root cannot
    // be regained either, so this belongs in the child and not in the test process, which needs
    // its rights for the next save.
    return ErrorInChild([] { return setgid(Nobody) == 0 && setuid(Nobody) == 0; }, save);
}
#endif

// The framework builds a new fixture for each test, so the folder starts empty and its names can
// be counted exactly.
class WriterFailure : public ::testing::Test
{
protected:
    TTempFolder FFolder;
};

TEST_F(WriterFailure, MissingFolderGivesTheCreationMessageWithThePath)
{
    for (const auto& save : Saves()) {
        const std::string path = FFolder / ("missing/20240101.001" + std::string(save.Extension));
        EXPECT_EQ(ErrorOf([&] { save.Run(path); }), "ファイル " + path + " " + CreateMessage)
            << save.Name;
    }
    // The save must not create the missing folder either.
    EXPECT_TRUE(Names(FFolder.Path()).empty());
}

TEST_F(WriterFailure, FolderUnderTheNameGivesTheCreationMessage)
{
    for (const auto& save : Saves()) {
        const std::string path = FFolder / ("20240101.001" + std::string(save.Extension));
        ASSERT_TRUE(std::filesystem::create_directory(path));
        EXPECT_EQ(ErrorOf([&] { save.Run(path); }), "ファイル " + path + " " + CreateMessage)
            << save.Name;
        // Nothing may be written inside the folder that has taken the name.
        EXPECT_TRUE(Names(path).empty()) << save.Name;
    }
    EXPECT_EQ(Names(FFolder.Path()).size(), Saves().size()) << "nothing but the folders";
}

#ifndef _WIN32
TEST_F(WriterFailure, ReadOnlyFileOrFolderGivesTheCreationMessage)
{
    // The folder is handed to the user that root's saves switch to. Otherwise the folder itself
    // would turn the save away, and the read-only file would not be what is tested.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(FFolder.Path().c_str(), Nobody, Nobody), 0);
    }
    const std::string locked = FFolder / "locked";
    // Mode 0555 lets the folder be entered and listed, but no name can be created in it.
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    for (const auto& save : Saves()) {
        // A read-only file under the name stays as it is.
        const std::string path = FFolder / ("20240101.002" + std::string(save.Extension));
        // The mode given at creation binds later opens only, so this descriptor can still write
        // "old" to a file that is read-only from then on.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0444);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "old", 3), 3);
        close(fd);
        // The folder is writable here, so a rename could replace the file despite its mode. The
        // save must refuse because of the file itself.
        EXPECT_EQ(ErrorWithoutPrivileges([&] { save.Run(path); }),
                  "ファイル " + path + " " + CreateMessage)
            << save.Name;
        const auto bytes = ReadBytes(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old") << save.Name;

        // A folder the user may not write to.
        const std::string inLocked = locked + "/20240101.001" + save.Extension;
        EXPECT_EQ(ErrorWithoutPrivileges([&] { save.Run(inLocked); }),
                  "ファイル " + inLocked + " " + CreateMessage)
            << save.Name;
    }
    EXPECT_TRUE(Names(locked).empty());
    EXPECT_EQ(Names(FFolder.Path()).size(), 1 + Saves().size())
        << "the folder and the read-only files";
}

TEST_F(WriterFailure, WriteFailingHalfWayLeavesNoFile)
{
    for (const auto& save : Saves()) {
        const std::string path = FFolder / ("20240101.003" + std::string(save.Extension));
        // Creating the file works and the failure comes only after 4096 bytes, hence the write
        // message. The text save, for one, needs 300002 bytes: 300000 letters and the line end.
        EXPECT_EQ(ErrorUnderFileSizeLimit(4096, [&] { save.Run(path); }), WriteMessage)
            << save.Name;
        EXPECT_TRUE(Names(FFolder.Path()).empty()) << save.Name << ": no file and no leftover";
    }
}

TEST_F(WriterFailure, FailedSaveLeavesAnEarlierFileOfThatNameAlone)
{
    for (const auto& save : Saves()) {
        const std::string path = FFolder / ("20240101.004" + std::string(save.Extension));
        // Written without the limit, and by the text writer whatever the extension, so the old
        // content is five bytes, "old" and CR LF, for all kinds.
        TTextWriter::Write("old", path);
        EXPECT_EQ(ErrorUnderFileSizeLimit(4096, [&] { save.Run(path); }), WriteMessage)
            << save.Name;
        const auto bytes = ReadBytes(path);
        // The old bytes survive only if the new ones do not go over them before the save has
        // succeeded.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old\r\n") << save.Name;
    }
    // One file per kind: a leftover of a failed save would raise the count.
    EXPECT_EQ(Names(FFolder.Path()).size(), Saves().size());
}

#else
// Windows has no permission bits; a read-only file is its attribute, and stays as it is. (A
// folder's read-only attribute does not keep files out of it.)
TEST_F(WriterFailure, ReadOnlyFileGivesTheCreationMessage)
{
    for (const auto& save : Saves()) {
        const std::string path = FFolder / ("20240101.002" + std::string(save.Extension));
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_BINARY, 0444);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "old", 3), 3);
        close(fd);
        EXPECT_EQ(ErrorOf([&] { save.Run(path); }), "ファイル " + path + " " + CreateMessage)
            << save.Name;
        const auto bytes = ReadBytes(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old") << save.Name;
        // Windows may refuse to delete a read-only file, so the attribute is cleared before the
        // folder is cleaned up.
        chmod(path.c_str(), 0644);
    }
    EXPECT_EQ(Names(FFolder.Path()).size(), Saves().size()) << "the read-only files";
}

KAPTOR_POSIX_ONLY_F(WriterFailure, WriteFailingHalfWayLeavesNoFile,
                    "the failing write comes from a file size limit (RLIMIT_FSIZE)")
KAPTOR_POSIX_ONLY_F(WriterFailure, FailedSaveLeavesAnEarlierFileOfThatNameAlone,
                    "the failing write comes from a file size limit (RLIMIT_FSIZE)")
KAPTOR_POSIX_ONLY_F(WriterFailure, FullDiskLeavesNoFile, "the full disk is a small tmpfs")
#endif

#ifndef _WIN32
// A full disk for real: a small tmpfs, which only root can mount.
TEST_F(WriterFailure, FullDiskLeavesNoFile)
{
    const std::string disk = FFolder / "disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    // The user is checked first, so mount is tried only as root. The skip leaves the test at once,
    // with nothing mounted. With 64k the disk holds 65536 bytes, far less than the 300002 of the
    // text save.
    if (geteuid() != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    for (const auto& save : Saves()) {
        const std::string path = disk + "/20240101.005" + save.Extension;
        EXPECT_EQ(ErrorOf([&] { save.Run(path); }), WriteMessage) << save.Name;
        EXPECT_TRUE(Names(disk).empty()) << save.Name << ": no file and no leftover";
    }
    // Space is given back: a small save fits again afterwards.
    TTextWriter::Write("small", disk + "/20240101.006.txt");
    // An exact match: the small file is there and nothing of the failed saves is.
    EXPECT_EQ(Names(disk), std::set<std::string>{"20240101.006.txt"});
    // A mount point cannot be removed, so the disk must go before the fixture deletes its folder.
    // MNT_DETACH takes it out of the tree at once, even if something still uses it.
    umount2(disk.c_str(), MNT_DETACH);
}
#endif

TEST_F(WriterFailure, OtherSaveFileTypesWriteNothing)
{
    const TPicture picture = Noise(4, 4);
    for (const std::int32_t stored : {3, -1, 255}) {
        // A stored number that names no format reaches the writer as no type.
        const std::optional<TPictureFileType> type =
            TCaptureSettings{.SaveFileType = stored}.PictureFileType();
        EXPECT_EQ(type, std::nullopt);
        // The path is one that could be written, so only the absent type keeps the file from
        // appearing.
        EXPECT_EQ(ErrorOf([&] { TPictureWriter::Write(picture, FFolder / "a.Jpg", type, 75); }),
                  "");
        // Not even a missing folder is a failure: nothing is tried.
        EXPECT_EQ(ErrorOf([&] { TPictureWriter::Write(picture, FFolder / "no/a.Jpg", type, 75); }),
                  "");
    }
    EXPECT_TRUE(Names(FFolder.Path()).empty());
}

TEST_F(WriterFailure, PictureWithoutPixelsGivesAnEmptyFile)
{
    for (const TPictureFileType type :
         {TPictureFileType::Jpeg, TPictureFileType::Bmp, TPictureFileType::Png}) {
        for (const auto& [width, height] : {std::pair{0, 5}, {5, 0}, {0, 0}}) {
            // Type, width and height make up the name, so the nine saves never replace each other.
            // There is no extension: the format comes from the argument alone.
            const std::string path =
                FFolder / (std::to_string(static_cast<int>(type)) + "-" + std::to_string(width) +
                           "-" + std::to_string(height));
            TPictureWriter::Write(TPicture(width, height, TPixelFormat::Bgrx32), path, type, 75);
            struct stat status
            {
            };
            ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
            // Not even a header is written, but the file must exist, as the stat above requires.
            EXPECT_EQ(status.st_size, 0) << path;
        }
    }
    // Three formats times three sizes, with no temporary file beside them.
    EXPECT_EQ(Names(FFolder.Path()).size(), 9u);
}

} // namespace
