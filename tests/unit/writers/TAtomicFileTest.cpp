#include "TAtomicFile.h"

#include "TAtomicFileError.h"
#include "TTempFolder.h"
#include "TWriterFiles.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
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

TEST(AtomicFile, FailuresSayWhetherTheFileCouldBeMade)
{
    TTempFolder folder;
    EXPECT_EQ(KindOf([&] { TAtomicFile file(folder / "missing/a.txt"); }),
              TAtomicFileError::TKind::Create);

    // A folder under the name: the rename fails, and the temporary file goes again.
    const std::string taken = folder / "taken";
    ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
    EXPECT_EQ(KindOf([&] {
                  TAtomicFile file(taken);
                  file.Write("abc", 3);
                  file.Commit();
              }),
              TAtomicFileError::TKind::Create);
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"taken"});
}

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

} // namespace
