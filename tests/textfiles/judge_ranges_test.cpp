// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A file judged in ranges on several threads gets the encoding that reading all of it gives,
// wherever the ranges' edges fall among its characters.
#include "temp_dir.h"
#include "textfiles/judge_ranges.h"
#include "textfiles/source_channel.h"
#include "textfiles/source_encoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendo {
namespace {

std::string times(int n, const std::string &piece)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

// Every case is judged twice: first by judgeSource, which reads the file through a channel, then
// by judgeInRanges with several thread counts. The two must agree with the same expected value, so
// a range edge that splits a character may not change the answer.
TEST(JudgeInRanges, GivesWhatTheWholeFileGives)
{
    const std::string a = "\xC3\xA0";
    struct Case
    {
        const char *name;
        std::string bytes;
        Encoding expected;
    };
    // Text with valid characters beyond ASCII is Utf8. Plain ASCII, an empty file and bytes that
    // break UTF-8 are Windows1252. For example, E2 opens a three-byte character, so E2 82 followed
    // by "a" lacks its last byte, and that one fault outweighs the valid characters around it. The
    // literal is split before "a" because \x82a would be read as one escape.
    const std::vector<Case> cases = {
        { "ASCII only", times(40, "abc\r\n"), Encoding::Windows1252 },
        { "one character beyond ASCII at the very end", times(40, "abc\r\n") + a, Encoding::Utf8 },
        { "one at the very start", a + times(40, "abc\r\n"), Encoding::Utf8 },
        { "the byte-order mark and ASCII", "\xEF\xBB\xBF" + times(40, "abc\r\n"), Encoding::Utf8 },
        { "a stray byte in the middle", times(20, "ab" + a) + "\xE9" + times(20, "ab" + a),
            Encoding::Windows1252 },
        { "a stray byte at the end", times(40, "ab" + a) + "\xE9", Encoding::Windows1252 },
        { "a character cut at the end", times(40, "ab" + a) + "\xC3", Encoding::Windows1252 },
        { "a sequence cut before an ASCII byte",
            times(20, "ab" + a)
                + "\xE2\x82"
                  "a"
                + times(20, a),
            Encoding::Windows1252 },
        { "no ASCII byte at all", times(100, a), Encoding::Utf8 },
        { "no ASCII byte but a stray one", times(50, a) + "\x80" + times(50, a),
            Encoding::Windows1252 },
        { "three-byte characters, ASCII rare",
            times(30,
                "\xE2\x82\xAC\xE2\x82\xAC"
                "a"),
            Encoding::Utf8 },
        { "an empty file", "", Encoding::Windows1252 },
    };
    testing::TempDir dir;
    for (const Case &c : cases) {
        const std::string path = dir.write("source.txt", c.bytes);
        SourceChannel source;
        ASSERT_TRUE(source.open(path));
        // This must hold before the ranges are tried: if the whole reading already differs from
        // the expected value, comparing the ranges would prove nothing.
        ASSERT_EQ(judgeSource(source, path).encoding, c.expected) << c.name << ", read whole";
        // Most cases hold about 200 bytes, which shared among 64 threads would be some three bytes
        // each, little more than one character. The empty file has fewer bytes than even one
        // thread.
        for (const unsigned threads : { 1U, 2U, 3U, 7U, 64U })
            EXPECT_EQ(judgeInRanges(path, threads), c.expected)
                << c.name << ", " << threads << " ranges";
    }
}

TEST(JudgeInRanges, GivesNothingForAFileItCannotRead)
{
    testing::TempDir dir;
    // No value is a different answer from Windows1252, which an empty but readable file gives.
    EXPECT_EQ(judgeInRanges(dir.path("missing.txt"), 4), std::nullopt);
    EXPECT_EQ(judgeInRanges(dir.path(), 4), std::nullopt);
}

} // namespace
} // namespace quendo
