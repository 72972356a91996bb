// The background flush of saved files: every file and its folder reach the disk once, a flood
// is bounded, failures are told, a save goes through it, and a forked child does without it.
#include "TDiskFlusher.h"

#include "TPicture.h"
#include "TPictureWriter.h"
#include "TPosixOnly.h"
#include "TStderrCapture.h"
#include "TTempFolder.h"
#include "TTextCatalog.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A file's identity on its disk: the inode, or Windows' file index.
using TFileId = std::uint64_t;

#ifdef _WIN32
constexpr int KNewFileFlags = O_WRONLY | O_CREAT | O_BINARY;

TFileId IdOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info))
        return 0;
    return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

TFileId InodeOf(int fd)
{
    return IdOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

TFileId InodeOfFolderOrFile(const std::string& path)
{
    const HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    const TFileId id = IdOfHandle(handle);
    CloseHandle(handle);
    return id;
}

int OpenDescriptors()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return static_cast<int>(count);
}
#else
constexpr int KNewFileFlags = O_WRONLY | O_CREAT | O_CLOEXEC;

TFileId InodeOf(int fd)
{
    struct stat status = {};
    fstat(fd, &status);
    return status.st_ino;
}

TFileId InodeOfFolderOrFile(const std::string& path)
{
    struct stat status = {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

int OpenDescriptors()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}
#endif

// What the flusher under test asked of the disk, by inode, and on which thread.
struct TRecord
{
    std::mutex Mutex;
    std::condition_variable Changed;
    std::multiset<TFileId> Files;
    std::multiset<TFileId> Folders;
    std::map<TFileId, std::thread::id> Threads;
    bool Hold = false; // syncs wait while set
    int Waiting = 0;
    int FailWith = 0;

    static TRecord& Get()
    {
        static TRecord record;
        return record;
    }
    void Reset()
    {
        const std::lock_guard lock(Mutex);
        Files.clear();
        Folders.clear();
        Threads.clear();
        Hold = false;
        Waiting = 0;
        FailWith = 0;
    }
};

int RecordFile(int fd)
{
    TRecord& r = TRecord::Get();
    std::unique_lock lock(r.Mutex);
    ++r.Waiting;
    r.Changed.notify_all();
    r.Changed.wait(lock, [&] { return !r.Hold; });
    --r.Waiting;
    r.Files.insert(InodeOf(fd));
    r.Threads[InodeOf(fd)] = std::this_thread::get_id();
    if (r.FailWith != 0) {
        errno = r.FailWith;
        return -1;
    }
    return 0;
}

int RecordFolder(int fd)
{
    TRecord& r = TRecord::Get();
    const std::lock_guard lock(r.Mutex);
    r.Folders.insert(InodeOf(fd));
    return 0;
}

class DiskFlusher : public ::testing::Test
{
protected:
    DiskFlusher() { TRecord::Get().Reset(); }
    ~DiskFlusher() override { TRecord::Get().Reset(); }

    // A file in folder (made when missing), open for the flusher to take; its inode.
    std::pair<int, TFileId> NewFile(const std::string& folder, const std::string& name)
    {
        std::error_code ignored;
        std::filesystem::create_directory(folder, ignored);
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), KNewFileFlags, 0600);
        EXPECT_GE(fd, 0) << path;
        return {fd, InodeOf(fd)};
    }
    static TFileId InodeOfPath(const std::string& path) { return InodeOfFolderOrFile(path); }

    TTempFolder FFolder;
};

TEST_F(DiskFlusher, EveryFileAndEachOfItsFoldersReachTheDiskAndNoDescriptorIsKept)
{
    const int before = OpenDescriptors();
    std::multiset<TFileId> files;
    std::set<TFileId> folders;
    {
        TDiskFlusher flusher(RecordFile, RecordFolder, 64);
        for (int i = 0; i < 30; ++i) {
            std::string name = "f";
            name += std::to_string(i % 3);
            const std::string folder = FFolder / name;
            const auto [fd, inode] = NewFile(folder, std::to_string(i));
            files.insert(inode);
            folders.insert(InodeOfPath(folder));
            flusher.Flush(fd, folder + "/" + std::to_string(i));
        }
        flusher.Drain();
        const std::lock_guard lock(TRecord::Get().Mutex);
        EXPECT_EQ(TRecord::Get().Files, files);
#ifdef _WIN32
        // NTFS journals its folders' entries: there is no folder to flush.
        EXPECT_TRUE(TRecord::Get().Folders.empty());
        (void)folders;
#else
        // Each folder at least once, and never more often than its files.
        EXPECT_EQ(std::set<TFileId>(TRecord::Get().Folders.begin(), TRecord::Get().Folders.end()),
                  folders);
        EXPECT_LE(TRecord::Get().Folders.size(), files.size());
#endif
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(DiskFlusher, AFloodBeyondTheQueueIsFlushedOnTheCallingThreadAndNothingIsLost)
{
    TRecord& r = TRecord::Get();
    {
        const std::lock_guard lock(r.Mutex);
        r.Hold = true;
    }
    TDiskFlusher flusher(RecordFile, RecordFolder, 2);
    // The first file is taken by the thread and held there; the next two wait in the queue.
    std::vector<TFileId> inodes;
    for (int i = 0; i < 3; ++i) {
        const auto [fd, inode] = NewFile(FFolder.Path(), std::to_string(i));
        inodes.push_back(inode);
        flusher.Flush(fd, FFolder / std::to_string(i));
        if (i == 0) {
            std::unique_lock lock(r.Mutex);
            r.Changed.wait(lock, [&] { return r.Waiting == 1; });
        }
    }
    // The queue is full: the fourth file is done right here, once the hold is lifted.
    const auto [fd, inode] = NewFile(FFolder.Path(), "3");
    inodes.push_back(inode);
    std::thread release([&] {
        std::unique_lock lock(r.Mutex);
        r.Changed.wait(lock, [&] { return r.Waiting == 2; });
        r.Hold = false;
        r.Changed.notify_all();
    });
    flusher.Flush(fd, FFolder / "3");
    release.join();
    flusher.Drain();
    const std::lock_guard lock(r.Mutex);
    EXPECT_EQ(r.Files, std::multiset<TFileId>(inodes.begin(), inodes.end()));
    EXPECT_EQ(r.Threads.at(inodes[3]), std::this_thread::get_id());
    EXPECT_NE(r.Threads.at(inodes[0]), std::this_thread::get_id());
}

TEST_F(DiskFlusher, AFailureIsToldOnStderrWithThePathInTheLanguageOfTheProcess)
{
    TRecord::Get().FailWith = EIO;
    const struct
    {
        TLanguage Language;
        std::string Name, Said;
    } cases[] = {
        {TLanguage::Japanese, "shot.Jpg",
         " がディスクに書き込まれたことを確かめられませんでした: "},
        {TLanguage::English, "shot.Bmp", "kaptor: could not make sure that "},
    };
    for (const auto& c : cases) {
        TTextCatalog::SetLanguage(c.Language);
        TStderrCapture capture;
        {
            TDiskFlusher flusher(RecordFile, RecordFolder, 8);
            const auto [fd, inode] = NewFile(FFolder.Path(), c.Name);
            flusher.Flush(fd, FFolder / c.Name);
            flusher.Drain();
        }
        TTextCatalog::SetLanguage(TLanguage::Japanese);
        const std::vector<std::string> lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.Name;
        EXPECT_NE(lines[0].find(FFolder / c.Name), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.Said), std::string::npos) << lines[0];
    }
}

TEST_F(DiskFlusher, ASaveHandsItsFileToTheSharedFlusherAndKeepsNoDescriptor)
{
    TDiskFlusher::Shared().Drain();
    const int before = OpenDescriptors();
    TPicture picture(64, 48, TPixelFormat::Bgrx32);
    TPictureWriter::Write(picture, FFolder / "a.Jpg", TPictureFileType::Jpeg, 75);
    TPictureWriter::Write(picture, FFolder / "a.Bmp", TPictureFileType::Bmp, 75);
    TDiskFlusher::Shared().Drain();
    EXPECT_EQ(OpenDescriptors(), before);
}

#ifndef _WIN32
TEST_F(DiskFlusher, AChildMadeByForkSavesWithoutItsParentsThread)
{
    // The parent's thread is started and busy-free before the fork.
    TPicture picture(8, 8, TPixelFormat::Bgrx32);
    TPictureWriter::Write(picture, FFolder / "parent.Bmp", TPictureFileType::Bmp, 75);
    TDiskFlusher::Shared().Drain();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20); // a child that waits for a thread it does not have ends by this
        TPictureWriter::Write(picture, FFolder / "child.Bmp", TPictureFileType::Bmp, 75);
        TDiskFlusher::Shared().Drain();
        std::exit(0); // the normal exit of a child, with its exit handlers
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(InodeOfPath(FFolder / "child.Bmp"), 0u);
}
#else
KAPTOR_POSIX_ONLY_F(DiskFlusher, AChildMadeByForkSavesWithoutItsParentsThread,
                    "Windows makes no copies of a running process")
#endif

} // namespace
