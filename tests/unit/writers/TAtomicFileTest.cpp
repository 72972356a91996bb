#include "TAtomicFile.h"

#include "TAtomicFileError.h"
#include "TChildWriter.h"
#include "TDiskFlusher.h"
#include "TErrorInChild.h"
#include "TKaptorError.h"
#include "TPosixOnly.h"
#include "TSaveFile.h"
#include "TTempFolder.h"
#include "TWriterFiles.h"
#ifndef _WIN32
#include "TUnprivileged.h"
#endif

#include "TIoVec.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#ifdef __linux__
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using WriterFiles::Names;
using WriterFiles::ReadBytes;

std::string Text(const std::string& path)
{
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

TAtomicFileError::TKind KindOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const TAtomicFileError& error) {
        return error.Kind();
    }
    ADD_FAILURE() << "no error";
    return TAtomicFileError::TKind::Write;
}

TEST(AtomicFile, AppearsOnlyWhenCommitted)
{
    TTempFolder folder;
    const std::string path = folder / "a.txt";
    {
        TAtomicFile file(path);
        file.Write("abc", 3);
        EXPECT_EQ(Names(folder.Path()).count("a.txt"), 0u) << "not under its name before Commit";
        file.Commit();
    }
    EXPECT_EQ(Text(path), "abc");
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"a.txt"});

    // Given up before Commit: the earlier file stays and no temporary file is left.
    {
        TAtomicFile file(path);
        file.Write("new", 3);
    }
    EXPECT_EQ(Text(path), "abc");
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"a.txt"});
}

TEST(AtomicFile, GatherWriteStoresEveryBufferInOrder)
{
    TTempFolder folder;
    const std::string path = folder / "g.bin";
    // Empty buffers anywhere, more of them in a row than one writev takes, and more buffers
    // than one writev takes.
    std::vector<std::string> parts(1500);
    parts.insert(parts.end(), {"x", "", ""});
    for (int i = 0; i < 3000; ++i)
        parts.push_back(i % 7 == 0 ? std::string() : std::to_string(i));
    parts.push_back("");
    std::vector<iovec> buffers;
    std::string wanted;
    for (auto& part : parts) {
        buffers.push_back(iovec{part.data(), part.size()});
        wanted += part;
    }
    TAtomicFile file(path);
    file.Write(buffers.data(), static_cast<int>(buffers.size()));
    file.Commit();
    EXPECT_EQ(Text(path), wanted);
}

TEST(AtomicFile, NothingButEmptyBuffersStoresNothing)
{
    TTempFolder folder;
    const std::string path = folder / "e.bin";
    iovec empty[2] = {{nullptr, 0}, {nullptr, 0}};
    TAtomicFile file(path);
    file.Write(empty, 2);
    file.Write("", 0);
    file.Commit();
    EXPECT_EQ(Text(path), "");
}

// The temporary file lies in the final file's folder, so the rename stays on its disk; on
// Windows a backslash separates folders as well, elsewhere it is part of a name.
TEST(AtomicFile, FolderOfAPathIsWhereItsTemporaryFileGoes)
{
    struct TCase
    {
        const char* Path;
        const char* Folder;
    };
    const TCase cases[] = {
        {"a.txt", "."},
        {"/a.txt", "/"},
        {"/home/u/Backup/a.txt", "/home/u/Backup"},
        {"Backup/a.txt", "Backup"},
#ifdef _WIN32
        {"C:\\Users\\u\\Backup\\a.Jpg", "C:\\Users\\u\\Backup"},
        {"C:/Users/u\\Backup/a.Jpg", "C:/Users/u\\Backup"},
        {"C:\\a.Jpg", "C:"},
#else
        {"/home/u/back\\slash.txt", "/home/u"},
        {"back\\slash.txt", "."},
#endif
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TAtomicFile::FolderOf(c.Path), c.Folder) << c.Path;

    // A file given with backslashes is made beside its final name.
    TTempFolder folder;
    std::string path = folder / "a.txt";
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    TAtomicFile file(path);
    file.Write("abc", 3);
    file.Commit();
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"a.txt"});
}

TEST(AtomicFile, FailuresSayWhetherTheFileCouldBeMade)
{
    TTempFolder folder;
    EXPECT_EQ(KindOf([&] { TAtomicFile file(folder / "missing/a.txt"); }),
              TAtomicFileError::TKind::Create);

    // A folder under the name: the rename fails, and the temporary file goes again.
    const std::string taken = folder / "taken";
    ASSERT_TRUE(std::filesystem::create_directory(taken));
    EXPECT_EQ(KindOf([&] {
                  TAtomicFile file(taken);
                  file.Write("abc", 3);
                  file.Commit();
              }),
              TAtomicFileError::TKind::Create);
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"taken"});
}

// CommitNew refuses every entry under the name, keeps its temporary file for another try, and
// commits it unchanged under the next name.
TEST(AtomicFile, CommitNewNeverReplacesAndCanMoveOn)
{
    TTempFolder folder;
    const std::string taken = folder / "taken.txt";
    const std::string free = folder / "free.txt";
    {
        std::ofstream(taken, std::ios::binary) << "theirs";
    }
    ASSERT_TRUE(std::filesystem::create_directory(folder / "dir"));
    {
        TAtomicFile file(taken);
        file.Write("mine", 4);
        EXPECT_FALSE(file.CommitNew(TDiskFlusher::Shared()));
        file.Retarget(folder / "dir");
        EXPECT_FALSE(file.CommitNew(TDiskFlusher::Shared()));
        EXPECT_EQ(Names(folder.Path()).size(), 3u) << "the temporary file is kept";
        file.Retarget(free);
        EXPECT_TRUE(file.CommitNew(TDiskFlusher::Shared()));
    }
    TDiskFlusher::Shared().Drain();
    EXPECT_EQ(Text(taken), "theirs");
    EXPECT_EQ(Text(free), "mine");
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"dir", "free.txt", "taken.txt"}));

    // Given up after a refusal: nothing is left of it.
    {
        TAtomicFile file(taken);
        file.Write("mine", 4);
        EXPECT_FALSE(file.CommitNew(TDiskFlusher::Shared()));
    }
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"dir", "free.txt", "taken.txt"}));
}

// A numbered save file moves on through the names it is given, and gives up with its creation
// message when they never end in a free one instead of trying for ever.
TEST(SaveFile, ANumberedFileMovesOnToAFreeNameAndGivesUpAfterABound)
{
    TTempFolder folder;
    const std::string taken = folder / "a.txt";
    {
        std::ofstream(taken, std::ios::binary) << "theirs";
    }
    int asked = 0;
    {
        TSaveFile file(taken, 0666, [&] { return ++asked < 3 ? taken : folder / "b.txt"; });
        file.Write("mine", 4);
        file.Commit();
        EXPECT_EQ(file.Path(), folder / "b.txt");
    }
    TDiskFlusher::Shared().Drain();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(Text(taken), "theirs");
    EXPECT_EQ(Text(folder / "b.txt"), "mine");

    asked = 0;
    try {
        TSaveFile file(taken, 0666, [&] {
            ++asked;
            return taken;
        });
        file.Write("mine", 4);
        file.Commit();
        ADD_FAILURE() << "no error";
    } catch (const TKaptorError& error) {
        EXPECT_EQ(error.what(), TSaveFile::CreateMessage(taken));
    }
    EXPECT_EQ(asked, 1000);
    EXPECT_EQ(Text(taken), "theirs");
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a.txt", "b.txt"}));
}

#ifdef __linux__
// Makes the system calls of the list fail with their error numbers in this process from now on
// (a seccomp filter), as an old kernel, a file system without the operation or a container's
// filter would.
bool RefuseCalls(const std::vector<std::pair<long, int>>& calls)
{
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const auto& [call, error] : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
        program.push_back(
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<__u32>(error) & 0xFFFF)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Where the system or the file system has no refusing rename, a hard link refuses the taken
// name instead, and where it has no links either, a check right before the rename does.
TEST(SaveFile, ANumberedCommitRefusesATakenNameWhereTheSystemLacksTheRefusingRename)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::pair<long, int>> Refused;
    };
    const TCase cases[] = {
        {"rename flag unknown to the file system", {{SYS_renameat2, EINVAL}}},
        {"no such call in the kernel", {{SYS_renameat2, ENOSYS}}},
        {"call refused by a filter", {{SYS_renameat2, EPERM}}},
        {"no links either", {{SYS_renameat2, EINVAL}, {SYS_link, EPERM}, {SYS_linkat, EPERM}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder folder;
        const std::string taken = folder / "a.txt";
        {
            std::ofstream(taken, std::ios::binary) << "theirs";
        }
        const std::string message =
            TErrorInChild::Run([&] { return RefuseCalls(c.Refused); },
                               [&] {
                                   TSaveFile file(taken, 0666, [&] { return folder / "b.txt"; });
                                   file.Write("mine", 4);
                                   file.Commit();
                               });
        EXPECT_EQ(message, "");
        EXPECT_EQ(Text(taken), "theirs");
        EXPECT_EQ(Text(folder / "b.txt"), "mine");
        EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"a.txt", "b.txt"}));
    }
}
#endif

#ifndef _WIN32
TEST(AtomicFile, SetModeGivesExactlyThoseBits)
{
    TTempFolder folder;
    const std::string path = folder / "m.txt";
    TAtomicFile file(path);
    file.SetMode(0640);
    file.Commit();
    struct stat status
    {
    };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}
#else
KAPTOR_POSIX_ONLY(AtomicFile, SetModeGivesExactlyThoseBits, "Windows files have no permission bits")
#endif

TEST(AtomicFile, TempFileOwnerReadsOnlyNamesOfExactlyOurShape)
{
    struct TCase
    {
        const char* Name;
        std::optional<pid_t> Owner;
    };
    const TCase cases[] = {
        {".kaptor-123-0.part", 123},
        {".kaptor-1-4294967295.part", 1},
        {".kaptor-2147483647-17.part", 2147483647},
        {".kaptor-0-1.part", std::nullopt}, // no process has the id 0
        {".kaptor-2147483648-1.part", std::nullopt},
        {".kaptor-12-4294967296.part", std::nullopt},
        {".kaptor-0123-1.part", std::nullopt},
        {".kaptor-12-01.part", std::nullopt},
        {".kaptor--12-0.part", std::nullopt},
        {".kaptor-+12-0.part", std::nullopt},
        {".kaptor- 12-0.part", std::nullopt},
        {".kaptor-12-.part", std::nullopt},
        {".kaptor-12.part", std::nullopt},
        {".kaptor-12-0-1.part", std::nullopt},
        {".kaptor-12-0x1.part", std::nullopt},
        {".kaptor-12-0.Part", std::nullopt},
        {".kaptor-12-0.part~", std::nullopt},
        {".kaptor-12-0.part.part", std::nullopt},
        {"kaptor-12-0.part", std::nullopt},
        {".Kaptor-12-0.part", std::nullopt},
        {"20260101.001.Jpg", std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TAtomicFile::TempFileOwner(c.Name), c.Owner);
    }

    // The names we make are read back as ours.
    TTempFolder folder;
    TAtomicFile file(folder / "a.txt");
    const std::set<std::string> names = Names(folder.Path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(TAtomicFile::TempFileOwner(*names.begin()), getpid());
}

class AtomicFileLeftovers : public testing::Test
{
protected:
    // The temporary file that a writer with this process id makes first, or makes as its n-th.
    std::string TempOf(pid_t pid, int n = 0) const
    {
        return ".kaptor-" + std::to_string(pid) + "-" + std::to_string(n) + ".part";
    }
    void Put(const std::string& name, const std::string& text = "x") const
    {
        std::ofstream(FFolder / name, std::ios::binary) << text;
    }
    // The one temporary file in the folder that is not in before.
    std::string NewName(const std::set<std::string>& before) const
    {
        for (const std::string& name : Names(FFolder.Path()))
            if (before.count(name) == 0)
                return name;
        ADD_FAILURE() << "no new file";
        return {};
    }

    TTempFolder FFolder;
};

TEST_F(AtomicFileLeftovers, FilesOfKilledWritersGoAndEverythingElseStays)
{
    // A save killed in the middle, and the file an earlier process with our id left behind.
    std::string killedFile;
    pid_t killed = 0;
    {
        TChildWriter writer(FFolder / "big.txt");
        killed = writer.Pid();
        killedFile = NewName({});
        writer.Kill();
    }
    Put(TempOf(getpid(), 999999));

    // A save of another process that still runs, one of our own under way, and a file of a
    // process id now taken by a process that made no such file (here the running writer's).
    std::set<std::string> before = Names(FFolder.Path());
    TChildWriter running(FFolder / "other.txt");
    const std::string runningFile = NewName(before);
    before = Names(FFolder.Path());
    TAtomicFile ours(FFolder / "ours.txt");
    ours.Write("mine", 4);
    const std::string oursFile = NewName(before);
    Put(TempOf(running.Pid(), 999999));

    // Our names on things that are no files we make, and files that only look like ours.
    TTempFolder outside;
    const std::string target = outside / "target";
    std::ofstream(target) << "keep";
#ifndef _WIN32
    // (Windows gives symbolic links to few users, and has no FIFOs.)
    ASSERT_EQ(symlink(target.c_str(), (FFolder / TempOf(killed, 5)).c_str()), 0);
    ASSERT_EQ(mkfifo((FFolder / TempOf(killed, 7)).c_str(), 0644), 0);
#endif
    ASSERT_TRUE(std::filesystem::create_directory(FFolder / TempOf(killed, 6)));
    for (const std::string& name :
         {TempOf(killed, 8) + ".bak", TempOf(killed, 9).substr(1), std::string("20260101.001.Jpg")})
        Put(name);

    std::set<std::string> kept = Names(FFolder.Path());
    ASSERT_EQ(kept.count(killedFile), 1u);
    kept.erase(killedFile);
    kept.erase(TempOf(getpid(), 999999));

    TAtomicFile::RemoveLeftovers(FFolder.Path());

    EXPECT_EQ(Names(FFolder.Path()), kept);
    EXPECT_EQ(Text(target), "keep");
    ours.Commit();
    EXPECT_EQ(Text(FFolder / "ours.txt"), "mine");

    // Once the other writer is gone, so is its file.
    running.Kill();
    TAtomicFile::RemoveLeftovers(FFolder.Path());
    EXPECT_EQ(Names(FFolder.Path()).count(runningFile), 0u);
}

#ifndef _WIN32
// A file of another user's process that still runs stays even without its lock: we may not
// signal that process, which is no sign that it has gone.
TEST_F(AtomicFileLeftovers, ProcessesOfOtherUsersCountAsRunning)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the writer must be another user's process";
    ASSERT_EQ(chmod(FFolder.Path().c_str(), 0777), 0);
    TChildWriter other(FFolder / "other.txt");
    const std::set<std::string> before = Names(FFolder.Path());
    TChildWriter gone(FFolder / "gone.txt");
    const std::string goneFile = NewName(before);
    gone.Kill();
    Put(TempOf(other.Pid(), 999999));
    // The files are the remover's own (only those are ever removed); the processes are not.
    for (const std::string& name : Names(FFolder.Path()))
        ASSERT_EQ(lchown((FFolder / name).c_str(), TUnprivileged::User(), TUnprivileged::Group()),
                  0);
    std::set<std::string> kept = Names(FFolder.Path());
    kept.erase(goneFile);

    EXPECT_EQ(TUnprivileged::Run([&] {
                  if (kill(other.Pid(), 0) == 0)
                      throw std::runtime_error("the other writer is ours to signal");
                  TAtomicFile::RemoveLeftovers(FFolder.Path());
              }),
              "");

    EXPECT_EQ(Names(FFolder.Path()), kept);
}
#else
KAPTOR_POSIX_ONLY_F(AtomicFileLeftovers, ProcessesOfOtherUsersCountAsRunning,
                    "the other user's writer is started through setuid")
#endif

#ifndef _WIN32
// In a folder that several users write in (a shared sticky one), a file of another user is
// never ours to remove, even for root, who could: the writer may run elsewhere, in another
// process namespace, or be a program of that user's that only took our naming.
TEST_F(AtomicFileLeftovers, OnlyFilesOfTheUserWeRunAsGo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    ASSERT_EQ(chmod(FFolder.Path().c_str(), 01777), 0);
    pid_t killed = 0;
    {
        TChildWriter writer(FFolder / "theirs.txt");
        killed = writer.Pid();
        writer.Kill();
    }
    const std::string theirs = NewName({});
    ASSERT_EQ(lchown((FFolder / theirs).c_str(), 65534, 65534), 0);
    Put(TempOf(killed, 999999));

    TAtomicFile::RemoveLeftovers(FFolder.Path());

    EXPECT_EQ(Names(FFolder.Path()), std::set<std::string>{theirs});
}
#else
KAPTOR_POSIX_ONLY_F(AtomicFileLeftovers, OnlyFilesOfTheUserWeRunAsGo,
                    "the other user's file is made with lchown")
#endif

} // namespace
