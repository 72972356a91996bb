#include "TTextWriter.h"

#include "TPosixOnly.h"
#include "TTempFolder.h"
#include "TWriterFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

TEST(TextWriter, LinesEndInCrLf)
{
    struct TCase
    {
        std::string Text;
        std::string File;
    };
    const TCase cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n"},
        {"a\r\n", "a\r\n"},
        {"\n", "\r\n"},
        {"\r", "\r\n"},
        {"\r\n", "\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        // Bytes pass unconverted: Shift-JIS, UTF-8, bytes that are no text at all.
        {"\x82\xa0\x82\xa2", "\x82\xa0\x82\xa2\r\n"},
        {"日本語\nテキスト", "日本語\r\nテキスト\r\n"},
        {"\xff\xfe\x01", "\xff\xfe\x01\r\n"},
    };
    TTempFolder folder;
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = folder / (std::to_string(++n) + ".txt");
        TTextWriter::Write(c.Text, path);
        const auto bytes = WriterFiles::ReadBytes(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.File)
            << "text " << ::testing::PrintToString(c.Text);
    }
}

TEST(TextWriter, ReplacesAFileOfThatName)
{
    TTempFolder folder;
    const std::string path = folder / "20240101.001.txt";
    TTextWriter::Write("a much longer first text", path);
    TTextWriter::Write("b", path);
    const auto bytes = WriterFiles::ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "b\r\n");
    EXPECT_EQ(WriterFiles::Names(folder.Path()), std::set<std::string>{"20240101.001.txt"});
}

#ifndef _WIN32
// What was copied may be a password or a private note: nobody else may read it, whatever the
// umask, also when it replaces a file that others could read.
TEST(TextWriter, TheFileIsTheUsersAlone)
{
    TTempFolder folder;
    const std::string path = folder / "20240101.001.txt";
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    const mode_t umask = ::umask(0);
    TTextWriter::Write("secret", path);
    ::umask(umask);
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}
#else
KAPTOR_POSIX_ONLY(TextWriter, TheFileIsTheUsersAlone,
                  "permission bits (a file on Windows takes its folder's security)")
#endif

TEST(TextWriter, ALargeTextIsWrittenInPiecesWithTheSameBytes)
{
    // Long runs, short lines and breaks of every kind, so that pieces end and begin at a CR,
    // at an LF and inside a CR LF; the file must equal the one-piece conversion.
    std::string text;
    std::uint32_t seed = 12345;
    while (text.size() < (std::size_t{5} << 20)) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t run = (seed >> 8) % 4 == 0 ? (seed >> 12) % 200000 : (seed >> 12) % 90;
        text.append(run, static_cast<char>('a' + seed % 26));
        const char* const breaks[] = {"\n", "\r", "\r\n", "\n\r", "\r\r\n", ""};
        text += breaks[(seed >> 20) % 6];
    }
    TTempFolder folder;
    const std::string path = folder / "large.txt";
    TTextWriter::Write(text, path);
    const auto bytes = WriterFiles::ReadBytes(path);
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == TTextWriter::ToCrLfLines(text));
    EXPECT_EQ(WriterFiles::Names(folder.Path()), std::set<std::string>{"large.txt"});
}

} // namespace
