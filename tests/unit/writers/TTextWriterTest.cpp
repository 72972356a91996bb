#include "TTextWriter.h"

#include "TTempFolder.h"
#include "TWriterFiles.h"

#include <gtest/gtest.h>
#include <string>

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

} // namespace
