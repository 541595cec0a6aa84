// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "temp_dir.h"
#include "textfiles/source_channel.h"

#include <gtest/gtest.h>
#include <vector>

using namespace quendo;
using quendo::testing::TempDir;

namespace {

// Line ends are stripped, and one at the very end of the file adds no empty line after it:
// "a\r\nb\r\n" gives two lines. The open is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::vector<std::string> readLines(const std::string &path)
{
    SourceChannel channel;
    EXPECT_TRUE(channel.open(path));
    std::vector<std::string> lines;
    std::string line;
    // The end is asked for before each read, so an empty file gives no lines rather than one empty
    // line.
    while (!channel.atEnd()) {
        channel.readLine(line);
        lines.push_back(line);
    }
    return lines;
}

struct LineCase
{
    const char *name;
    std::string bytes;
    std::vector<std::string> lines;
};

} // namespace

TEST(LineReader, SplitsAtCrAndConsumesTheLfAfterIt)
{
    // The case with NUL bytes gives its lengths explicitly, since a string built from the bare
    // literal would stop at the first NUL: a, NUL, b, CR, LF, NUL make 6 bytes.
    const std::vector<LineCase> cases = {
        { "empty file", "", {} },
        { "CR LF ends", "a\r\nb\r\n", { "a", "b" } },
        { "CR ends", "a\rb\r", { "a", "b" } },
        { "LF only is one line", "a\nb\nc\n", { "a\nb\nc\n" } },
        { "CR CR LF gives an empty line", "a\r\r\nb", { "a", "", "b" } },
        { "CR LF CR LF ends in an empty line", "a\r\n\r\n", { "a", "" } },
        { "last line without terminator", "a\r\nlast", { "a", "last" } },
        { "only CR LF", "\r\n", { "" } },
        { "LF CR is LF then a line end", "\n\r", { "\n" } },
        { "LF after CR LF belongs to the next line", "a\r\n\nb", { "a", "\nb" } },
        { "NUL bytes are ordinary", std::string("a\0b\r\n\0", 6),
            { std::string("a\0b", 3), std::string(1, '\0') } },
        { "high bytes", "\xE0\xFF\r\x80", { "\xE0\xFF", "\x80" } },
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readLines(dir.write("f.txt", c.bytes)), c.lines);
    }
}

TEST(LineReader, CrLfAcrossTheBufferEdgeIsOneLineEnd)
{
    // The reader's buffer holds 1 MiB: put the CR as its last byte.
    std::string bytes(1 << 20, 'x');
    bytes.back() = '\r';
    // The LF is the first byte past the buffer. If it were not taken together with the CR before
    // it, the second line would be "\nnext".
    bytes += "\nnext";
    TempDir dir;
    auto lines = readLines(dir.write("edge.txt", bytes));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), (1u << 20) - 1);
    EXPECT_EQ(lines[1], "next");
}

TEST(LineReader, LinePartsStopAtTheLimitAndResumeInTheSameLine)
{
    TempDir dir;
    SourceChannel channel;
    ASSERT_TRUE(channel.open(dir.write("p.txt", "abcdef\r\ngh")));
    std::string part;
    // False means that no line end was reached. The limit counts the bytes added by one call, not
    // the length of the string: the second call starts with 4 characters in the string, adds "ef"
    // and meets the CR LF.
    EXPECT_FALSE(channel.readLinePart(part, 4));
    EXPECT_EQ(part, "abcd");
    EXPECT_TRUE(channel.readLinePart(part, 4));
    EXPECT_EQ(part, "abcdef");
    // Parts are appended to the string, so it has to be emptied before the next line.
    part.clear();
    // The last line has no terminator, so the result is false although everything was read; only
    // atEnd tells that nothing follows.
    EXPECT_FALSE(channel.readLinePart(part, 100));
    EXPECT_EQ(part, "gh");
    EXPECT_TRUE(channel.atEnd());
}

TEST(LineReader, CharactersComeOneByOneWithLineEndsAsData)
{
    TempDir dir;
    SourceChannel channel;
    ASSERT_TRUE(channel.open(dir.write("c.txt", "a\r\nb")));
    std::string all;
    // The view is fetched again after each consumed byte, and an empty one ends the loop. The
    // checks below tell the end of the file from a failed read.
    for (auto chunk = channel.buffered(); !chunk.empty(); chunk = channel.buffered()) {
        all += chunk.substr(0, 1);
        channel.consume(1);
    }
    EXPECT_EQ(all, "a\r\nb");
    EXPECT_TRUE(channel.atEnd());
    EXPECT_FALSE(channel.failed());
}

TEST(LineReader, OpenRefusesWhatCannotBeRead)
{
    TempDir dir;
    SourceChannel channel;
    EXPECT_FALSE(channel.open(dir.path("missing.txt")));
    EXPECT_EQ(channel.error().error, ENOENT);
    // Linux lets a folder be opened for reading and fails only at the read, yet the channel has to
    // refuse it here, at open.
    EXPECT_FALSE(channel.open(dir.path()));
    EXPECT_EQ(channel.error().error, EISDIR);
    EXPECT_FALSE(channel.isOpen());
}

// A channel takes over the buffer of one closed before it on the same thread: it must hand out
// its own file's bytes only, whatever the earlier one left in the buffer.
TEST(LineReader, AChannelAfterAnotherReadsOnlyItsOwnFile)
{
    TempDir dir;
    const std::string big = dir.write("big.txt", std::string(300000, 'a') + "\r");
    const std::string small = dir.write("small.txt", "b\rc");
    const std::string empty = dir.write("empty.txt", "");
    // The order matters: the long file comes first, so that leftovers in the buffer would show up
    // in the two shorter ones.
    EXPECT_EQ(readLines(big), std::vector<std::string>({ std::string(300000, 'a') }));
    EXPECT_EQ(readLines(small), std::vector<std::string>({ "b", "c" }));
    EXPECT_EQ(readLines(empty), std::vector<std::string>());
    SourceChannel channel;
    ASSERT_TRUE(channel.open(small));
    // Asking for more than the file holds gives just its 3 bytes, with the CR still among them.
    EXPECT_EQ(channel.peek(1 << 20), "b\rc");
    EXPECT_EQ(channel.identity(), existingIdentityOf(small));
    channel.close();
    EXPECT_FALSE(channel.identity()) << "nothing once closed";
}
