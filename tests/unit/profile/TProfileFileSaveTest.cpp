/*
 * Checks what saving a profile does to real files: the bytes, mode, owner, inode and links that
 * must result, and what must survive when a save fails. Most tests put a file in place, load it
 * with Changed, save, and then look at the disk and the folder's names. The inode tells the two
 * ways of saving apart: a rename over the old file brings a new one, writing in place keeps it.
 * Tests that depend on missing rights run the save in a child process through TUnprivileged and
 * check its outcome from the parent. Links, owners and rights are tested on POSIX systems only.
 */
#include "TKaptorError.h"
#include "TPosixOnly.h"
#include "TProfileFile.h"
#include "TSettingsKeys.h"
#include "TTempFolder.h"
#ifndef _WIN32
#include "TUnprivileged.h"
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a temporary folder of its own, so listing the folder shows exactly what the test
// and the save left there.
class ProfileFileSave : public testing::Test
{
protected:
    // The stream is a temporary that closes at the end of its statement, so the text is on file
    // before the mode changes. Setting the mode last allows read-only files and makes it exact
    // whatever the umask is.
    static void Put(const std::string& path, const std::string& text, mode_t mode = 0644)
    {
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    // Binary, so that CR LF line ends come back unchanged. A file that cannot be opened reads as
    // empty text.
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static mode_t ModeOf(const std::string& path)
    {
        // stat follows links, so for a link this is the mode of its target. The mask drops the
        // file type and keeps the permission, set-id and sticky bits.
        struct stat status = {};
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FFolder))
            names.push_back(entry.path().filename().string());
        // The directory iterator promises no order, so the names are sorted to make the comparison
        // stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Saving path fails with the message naming path as given.
    static void ExpectSaveFails(const TProfileFile& file, const std::string& path)
    {
        // Only TKaptorError is caught. Any other exception leaves the helper and fails the test by
        // itself.
        try {
            file.Save();
            ADD_FAILURE() << "Save() of " << path << " did not fail";
        } catch (const TKaptorError& error) {
            EXPECT_EQ(std::string(error.what()), path + " に書き込めません");
        }
    }

    // Loads the file and changes one value in memory; the caller does the saving. The file on disk
    // must not hold 50 already, as a save without a change writes nothing.
    static TProfileFile Changed(const std::string& path)
    {
        TProfileFile file(path);
        file.WriteInteger("Directory", "JpegQuality", 50);
        return file;
    }

    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in the order they are declared.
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
#ifndef _WIN32
    // The umask can only be read by setting it, so it is put back at once. It belongs to the whole
    // process.
    const mode_t mask = umask(0);
    umask(mask);
    // A new file gets the usual creation mode: with a umask of 022 that is 0644.
    EXPECT_EQ(ModeOf(FPath), 0666 & ~mask);
#endif
    // The only name left, so no temporary file stays behind after the save.
    EXPECT_EQ(Names(), std::vector<std::string>{"kaptor.ini"});
}

TEST_F(ProfileFileSave, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    Put(FPath, "; mine\r\n[Directory]\r\nJpegQuality=90\r\nOther=1\r\n", 0640);
    TProfileFile file(FPath);
    EXPECT_EQ(file.ReadInteger("Directory", "JpegQuality", 75), 90);
    file.WriteInteger("Directory", "JpegQuality", 50);
    file.Save();
    // Only the number differs. The comment, the unknown key and the CR LF line ends come through
    // the save.
    EXPECT_EQ(Get(FPath), "; mine\r\n[Directory]\r\nJpegQuality=50\r\nOther=1\r\n");
#ifndef _WIN32
    EXPECT_EQ(ModeOf(FPath), 0640u);
#endif
    EXPECT_EQ(Names(), std::vector<std::string>{"kaptor.ini"});
}

// Root passes every permission check, so the write bits themselves must stop the save.
TEST_F(ProfileFileSave, ReadOnlyFileIsLeftUntouched)
{
    const std::string old = "[Directory]\nJpegQuality=90\n";
    Put(FPath, old, 0444);
    // Mode 0444 still lets the file be read, so it is the save that fails here and not the load.
    ExpectSaveFails(Changed(FPath), FPath);
    EXPECT_EQ(Get(FPath), old);
    EXPECT_EQ(ModeOf(FPath), 0444u);
    EXPECT_EQ(Names(), std::vector<std::string>{"kaptor.ini"});
}

TEST_F(ProfileFileSave, ErrorNamesThePathAsGiven)
{
    Put(FPath, "", 0400);
    // Names the same file with an extra "/./", so an error that used a cleaned-up path would not
    // match.
    const std::string asGiven = FFolder + "/./kaptor.ini";
    ExpectSaveFails(Changed(asGiven), asGiven);
}

TEST_F(ProfileFileSave, FolderThatCannotTakeTheFileFails)
{
    Put(FFolder + "/plain", "x");
    ASSERT_TRUE(fs::create_directory(FFolder + "/taken.ini"));
    // Three ways to fail: the parent folder is missing, the parent is a plain file, and the target
    // itself is a folder.
    for (const std::string& path :
         {FFolder + "/missing/kaptor.ini", FFolder + "/plain/kaptor.ini", FFolder + "/taken.ini"}) {
        SCOPED_TRACE(path);
        ExpectSaveFails(Changed(path), path);
    }
    EXPECT_TRUE(fs::is_directory(FFolder + "/taken.ini"));
    EXPECT_EQ(Get(FFolder + "/plain"), "x");
    // The missing folder was not created, and no temporary file was left by any of the three
    // attempts.
    EXPECT_EQ(Names(), (std::vector<std::string>{"plain", "taken.ini"}));
}

#ifndef _WIN32
// Writing the values a file already holds changes nothing on disk: not its bytes, not its
// inode, and a file that could not be written is no error then.
TEST_F(ProfileFileSave, SaveWithoutChangeLeavesTheFileAlone)
{
    // Odd blanks, CR LF, an empty line and no final newline: a save that rebuilt the lines would
    // change some of these bytes.
    const std::string old = "[Directory]\r\n JpegQuality = 90 \r\n\r\n; end";
    for (const mode_t mode : {mode_t{0644}, mode_t{0444}}) {
        SCOPED_TRACE(mode);
        Put(FPath, old, mode);
        struct stat before = {};
        ASSERT_EQ(stat(FPath.c_str(), &before), 0);
        TProfileFile file(FPath);
        file.WriteInteger("Directory", "JpegQuality", 90);
        EXPECT_NO_THROW(file.Save());
        struct stat after = {};
        ASSERT_EQ(stat(FPath.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(Get(FPath), old);
        // Each round starts with a newly made file. One left at mode 0444 could not be opened
        // again for writing by a plain user.
        ASSERT_EQ(unlink(FPath.c_str()), 0);
    }
}

// What cannot be read is told, read as no lines, and never written over.
TEST_F(ProfileFileSave, UnreadableFileIsToldAndKept)
{
    struct TCase
    {
        const char* Name;
        std::string Path;
        // Empty when the file was read or does not exist; a missing file is not a problem.
        std::string Problem;
    };
    const std::string folder = FFolder + "/folder.ini";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // Opening a FIFO that has no writer normally blocks, so this case also shows that loading does
    // not hang on one.
    const std::string fifo = FFolder + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string huge = FFolder + "/huge.ini";
    const std::string largest = FFolder + "/largest.ini";
    Put(huge, "[Directory]\nJpegQuality=90\n");
    Put(largest, "[Directory]\nJpegQuality=90\n");
    // Sparse: the size is what counts, not the blocks.
    ASSERT_EQ(truncate(huge.c_str(), TProfileFile::MaxFileBytes + 1), 0);
    // Exactly the limit must still be read, and one byte more must not. The bytes added are NULs
    // after the last line, so 90 can still be found.
    ASSERT_EQ(truncate(largest.c_str(), TProfileFile::MaxFileBytes), 0);
    const TCase cases[] = {
        {"folder", folder, "通常のファイルではありません"},
        {"fifo", fifo, "通常のファイルではありません"},
        {"over the limit", huge, "ファイルが大きすぎます (上限 1 MiB)"},
        {"at the limit", largest, ""},
        {"missing", FFolder + "/none.ini", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProfileFile file(c.Path);
        EXPECT_EQ(file.ReadProblem(), c.Problem);
        // Only the file at the limit gives its stored 90. The missing one has no problem to tell
        // but also no lines, so it gives the default of 75.
        EXPECT_EQ(file.ReadInteger("Directory", "JpegQuality", 75),
                  c.Problem.empty() && c.Path == largest ? 90 : 75);
        // Only files with a problem must refuse the save, and the value is changed first because
        // an unchanged profile would not try to write.
        if (!c.Problem.empty()) {
            file.WriteInteger("Directory", "JpegQuality", 50);
            ExpectSaveFails(file, c.Path);
        }
    }
    // The size is the same as before the refused save, so the file was neither cut nor replaced.
    EXPECT_EQ(fs::file_size(huge), TProfileFile::MaxFileBytes + 1);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// The cases below run the save in a child without root's rights (TUnprivileged): root writes
// into any folder and reads any file, so only a plain user meets what they are about.
class ProfileFileSaveUnprivileged : public ProfileFileSave
{
protected:
    ProfileFileSaveUnprivileged()
    {
        // The temporary folder is the test's own and private; the child must get in.
        EXPECT_EQ(chmod(FFolder.c_str(), 0755), 0);
    }

    // A folder of the child's own, or one it may read but not write (a shared install's).
    std::string Folder(const std::string& name, bool writable) const
    {
        // Made with mode 0755, so a folder the child does not own is readable to it but takes no
        // new files.
        const std::string folder = FFolder + "/" + name;
        EXPECT_EQ(mkdir(folder.c_str(), 0755), 0);
        if (writable)
            Own(folder);
        return folder;
    }
    // Takes write access to the folder away once its files are in place.
    static void Seal(const std::string& folder) { ASSERT_EQ(chmod(folder.c_str(), 0555), 0); }

    static void Own(const std::string& path)
    {
        // lchown changes a link itself and not the file it points to.
        ASSERT_EQ(lchown(path.c_str(), TUnprivileged::User(), TUnprivileged::Group()), 0);
    }

    // Compared before and after a save to learn whether the file was written in place or replaced.
    static ino_t InodeOf(const std::string& path)
    {
        struct stat status = {};
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        return status.st_ino;
    }

    static std::vector<std::string> NamesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The file as the child reads, changes and saves it; "" or what the save threw.
    static std::string SaveUnprivileged(const std::string& path)
    {
        // The profile lives and dies in the child, so the parent can judge the save only by this
        // string and by the files on disk.
        return TUnprivileged::Run([&] { Changed(path).Save(); });
    }

    // Makes the same change in memory, so the file can be compared with the text the save had to
    // write.
    static std::string ChangedText(const std::string& old)
    {
        TProfileFile file("", old);
        file.WriteInteger("Directory", "JpegQuality", 50);
        return file.Text();
    }
};

TEST_F(ProfileFileSaveUnprivileged, FolderThatTakesNoNewFileGetsTheFileWrittenInPlace)
{
    struct TCase
    {
        const char* Name;
        bool FolderWritable; // true: the temporary file and the rename are used
        std::string Old;
        mode_t Mode;
    };
    // The texts make an in-place write shrink and grow. Going from 100 to 50 saves one byte, so
    // the file must be cut or its old last byte stays; going from 9 to 50 adds one. The modes all
    // differ, so a mode taken from anywhere but the old file would show.
    const TCase cases[] = {
        {"writable folder", true, "[Directory]\nJpegQuality=90\n", 0640},
        {"read-only folder, new text shorter", false,
         "[Directory]\nJpegQuality=100\r\n; kept\r\n[Etc]\r\nTextFileSave=1\r\n", 0600},
        {"read-only folder, new text longer", false, "[Directory]\nJpegQuality=9\n", 0664},
        {"read-only folder, empty file", false, "", 0606},
    };
    int index = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, as a sealed one no longer takes the next file.
        const std::string folder = Folder("case" + std::to_string(index++), c.FolderWritable);
        const std::string path = folder + "/kaptor.ini";
        Put(path, c.Old, c.Mode);
        Own(path);
        // Sealed last, because the file has to be created in the folder first.
        if (!c.FolderWritable)
            Seal(folder);
        const ino_t before = InodeOf(path);

        EXPECT_EQ(SaveUnprivileged(path), "");

        EXPECT_EQ(Get(path), ChangedText(c.Old));
        EXPECT_EQ(ModeOf(path), c.Mode);
        // The inode must be the same exactly when the folder is read-only. With a rename the old
        // and the new file exist side by side for a moment, so their inodes cannot be equal.
        EXPECT_EQ(InodeOf(path) == before, !c.FolderWritable);
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"kaptor.ini"});
    }
}

TEST_F(ProfileFileSaveUnprivileged, FilesWeMayNotWriteOrReadStayUntouchedInEitherFolder)
{
    struct TCase
    {
        const char* Name;
        std::optional<mode_t> Mode; // nothing: no file at all
    };
    // Mode 0200 could be written but not read, so a save would replace lines that the profile
    // never saw.
    const TCase cases[] = {
        {"read-only file", 0444},
        {"unreadable file", 0200}, // its lines would be lost
        {"no file", std::nullopt},
    };
    const std::string old = "[Directory]\nJpegQuality=90\n";
    int index = 0;
    for (const bool writable : {true, false}) {
        for (const TCase& c : cases) {
            // A missing file in a writable folder is simply created.
            if (writable && !c.Mode)
                continue;
            SCOPED_TRACE(std::string(c.Name) +
                         (writable ? ", writable folder" : ", read-only folder"));
            const std::string folder = Folder("case" + std::to_string(index++), writable);
            const std::string path = folder + "/kaptor.ini";
            if (c.Mode) {
                Put(path, old, *c.Mode);
                Own(path);
            }
            if (!writable)
                Seal(folder);

            EXPECT_EQ(SaveUnprivileged(path), path + " に書き込めません");

            if (c.Mode) {
                EXPECT_EQ(ModeOf(path), *c.Mode);
                // The file may be unreadable to the user running the test, so it is opened up
                // before its text is compared. The mode is checked before this, as it is lost
                // here.
                ASSERT_EQ(chmod(path.c_str(), 0644), 0);
                EXPECT_EQ(Get(path), old);
                EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"kaptor.ini"});
            } else {
                // The failed save must not leave an empty or temporary file where there was none.
                EXPECT_EQ(NamesIn(folder), std::vector<std::string>{});
            }
        }
    }
}

TEST_F(ProfileFileSaveUnprivileged, LinkInAReadOnlyFolderIsWrittenThroughToItsTargetInPlace)
{
    // Neither folder belongs to the child; only the target file does, and that is enough for
    // writing in place.
    const std::string real = Folder("real", false);
    const std::string target = real + "/settings.ini";
    Put(target, "[Directory]\nJpegQuality=90\n", 0600);
    Own(target);
    const std::string links = Folder("links", false);
    const std::string path = links + "/kaptor.ini";
    // A relative link counts from the folder it lies in, so the save has to resolve it from there
    // and not from the working directory.
    ASSERT_EQ(symlink("../real/settings.ini", path.c_str()), 0);
    Seal(real);
    Seal(links);
    const ino_t before = InodeOf(target);

    EXPECT_EQ(SaveUnprivileged(path), "");

    // The link still holds the same relative text, so it was followed and not replaced by a file.
    EXPECT_EQ(fs::read_symlink(path), "../real/settings.ini");
    EXPECT_EQ(Get(target), "[Directory]\nJpegQuality=50\n");
    EXPECT_EQ(InodeOf(target), before);
    EXPECT_EQ(ModeOf(target), 0600u);
}

// A write that stops half-way (here at a file size limit; a full disk alike) must not leave
// half a file behind: the old bytes go back.
TEST_F(ProfileFileSaveUnprivileged, InPlaceWriteThatFailsPutsTheOldBytesBack)
{
    const std::string folder = Folder("install", false);
    const std::string path = folder + "/kaptor.ini";
    const std::string old = "[Directory]\nJpegQuality=90\n";
    Put(path, old, 0644);
    Own(path);
    Seal(folder);
    // The old text has 27 bytes, so the limit is 35. The new text breaks off there, while the old
    // bytes still fit when they are put back.
    const off_t limit = static_cast<off_t>(old.size()) + 8;

    // The size limit and the ignored signal belong to the child process alone, so the tests that
    // follow are not affected.
    const std::string outcome = TUnprivileged::Run([&] {
        TProfileFile file(path);
        TSettingsKeys::WriteAll(file, TSettingsKeys::Defaults());
        // Guards the test itself: if the defaults ever fitted within the limit, the save would
        // succeed and nothing would be tested. The exception's text would then show up in outcome.
        if (file.Text().size() <= static_cast<std::size_t>(limit))
            throw std::runtime_error("the new text must pass the limit");
        // Past the limit a write fails with EFBIG instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (setrlimit(RLIMIT_FSIZE, &size) != 0)
            throw std::runtime_error("setrlimit failed");
        file.Save();
    });

    EXPECT_EQ(outcome, path + " に書き込めません");
    EXPECT_EQ(Get(path), old);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"kaptor.ini"});
}

// In a sticky folder (like /tmp) a new file may be made but not renamed over another user's.
TEST_F(ProfileFileSaveUnprivileged, StickyFolderWithAnotherUsersFileGetsItWrittenInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give the file to another user";
    const std::string folder = Folder("shared", false);
    // Everyone may create files here, but the sticky bit lets only the owner of the file or of the
    // folder, or root, rename over one. The child is none of these.
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const std::string path = folder + "/kaptor.ini";
    // Mode 0666 lets the child write to the file although root owns it, which leaves writing in
    // place as the only way.
    Put(path, "[Directory]\nJpegQuality=90\n", 0666);
    const ino_t before = InodeOf(path);

    EXPECT_EQ(SaveUnprivileged(path), "");

    EXPECT_EQ(Get(path), "[Directory]\nJpegQuality=50\n");
    EXPECT_EQ(InodeOf(path), before);
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // Still root's file: a replacement made by the child would belong to the child.
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"kaptor.ini"});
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
    // A rename onto the link's own path would have turned it into a plain file and left the target
    // with the old value.
    EXPECT_TRUE(fs::is_symlink(FPath));
    EXPECT_EQ(fs::read_symlink(FPath), "real/settings.ini");
    EXPECT_EQ(Get(FFolder + "/real/settings.ini"), "[Directory]\nJpegQuality=50\n");
    EXPECT_EQ(ModeOf(FFolder + "/real/settings.ini"), 0600u);
}

TEST_F(ProfileFileSave, DanglingSymlinkCreatesItsTarget)
{
    // Two links in a row, the first absolute and the second relative, and the file at the end does
    // not exist. The save must follow both and create second.ini, not stop at first.ini.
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
    // The write bits that count are those of the target, and the error names the link's path that
    // was given.
    ExpectSaveFails(Changed(FPath), FPath);
    EXPECT_EQ(Get(FFolder + "/target.ini"), "old");
    const std::string loop = FFolder + "/loop.ini";
    // A link to itself never reaches a file. Loading it does not throw, so the failure has to come
    // from the save.
    ASSERT_EQ(symlink("loop.ini", loop.c_str()), 0);
    ExpectSaveFails(Changed(loop), loop);
    EXPECT_TRUE(fs::is_symlink(loop));
}

TEST_F(ProfileFileSave, OwnerOfTheOldFileIsKept)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    Put(FPath, "[Directory]\n");
    // Owners and groups are plain numbers to the file system, so no such accounts need to exist.
    ASSERT_EQ(chown(FPath.c_str(), 12345, 23456), 0);
    Changed(FPath).Save();
    struct stat status = {};
    ASSERT_EQ(stat(FPath.c_str(), &status), 0);
    // A replacing file would belong to root, who runs this test, unless the save hands over the
    // old owner and group.
    EXPECT_EQ(status.st_uid, 12345u);
    EXPECT_EQ(status.st_gid, 23456u);
    EXPECT_EQ(Get(FPath), "[Directory]\nJpegQuality=50\n");
}
#else
// Every test of the POSIX branch has its entry here under the same suite and test name, with what
// it needs from the system, so a test added there needs one here as well. The form ending in _F is
// used for ProfileFileSave, whose fixture exists on both sides; ProfileFileSaveUnprivileged is
// declared only in the other branch and takes the plain form.
KAPTOR_POSIX_ONLY_F(ProfileFileSave, SaveWithoutChangeLeavesTheFileAlone,
                    "the file's inode, and a read-only file removed")
KAPTOR_POSIX_ONLY_F(ProfileFileSave, UnreadableFileIsToldAndKept, "FIFOs and sparse files")
KAPTOR_POSIX_ONLY(ProfileFileSaveUnprivileged, FolderThatTakesNoNewFileGetsTheFileWrittenInPlace,
                  "permission bits, and a save without root's rights")
KAPTOR_POSIX_ONLY(ProfileFileSaveUnprivileged, FilesWeMayNotWriteOrReadStayUntouchedInEitherFolder,
                  "permission bits, and a save without root's rights")
KAPTOR_POSIX_ONLY(ProfileFileSaveUnprivileged,
                  LinkInAReadOnlyFolderIsWrittenThroughToItsTargetInPlace,
                  "permission bits, and a save without root's rights")
KAPTOR_POSIX_ONLY(ProfileFileSaveUnprivileged, InPlaceWriteThatFailsPutsTheOldBytesBack,
                  "permission bits, and a save without root's rights")
KAPTOR_POSIX_ONLY(ProfileFileSaveUnprivileged, StickyFolderWithAnotherUsersFileGetsItWrittenInPlace,
                  "permission bits, and a save without root's rights")
KAPTOR_POSIX_ONLY_F(ProfileFileSave, SymlinkIsWrittenThroughToItsTarget,
                    "symbolic links, which Windows gives to few users")
KAPTOR_POSIX_ONLY_F(ProfileFileSave, DanglingSymlinkCreatesItsTarget,
                    "symbolic links, which Windows gives to few users")
KAPTOR_POSIX_ONLY_F(ProfileFileSave, SymlinkToReadOnlyOrLoopFails,
                    "symbolic links, which Windows gives to few users")
KAPTOR_POSIX_ONLY_F(ProfileFileSave, OwnerOfTheOldFileIsKept, "owners and groups of files")
#endif

} // namespace
