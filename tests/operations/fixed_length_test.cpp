// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/fixed_length.h"

#include "chunks.h"
#include "textfiles/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quendo {
namespace {

// Checks how a typed reply becomes a line length, and how FixedLengthCore cuts text into lines of
// n - 1 characters, each begun by CR LF. Source text goes in through feed in any number of parts,
// finish ends the run, and only then are the output and steps() compared. Tables fix chosen
// results; seeded random texts are then run whole, in parts and through slow step-by-step models,
// first for single bytes and then for UTF-8.
TEST(LineLengthFromReply, AcceptsSignedWholeNumbersFromTwoUp)
{
    struct Case
    {
        std::string reply;
        std::optional<int> expected;
    };
    // Accepted values run from 2 to 32767. Leading zeros do not count as overflow, so 32767 behind
    // a long row of them passes while 32768 does not. Blanks and tabs may surround the number, but
    // "+ 5" and "1 2" fail because none may stand inside it.
    const std::vector<Case> cases = {
        { "10", 10 },
        { "  10\t", 10 },
        { "\t+7 ", 7 },
        { "2", 2 },
        { "007", 7 },
        { "32767", 32767 },
        { "00000000000000000000032767", 32767 },
        { "1", std::nullopt }, // would never consume the source
        { "0", std::nullopt },
        { "-0", std::nullopt },
        { "-5", std::nullopt },
        { "-32768", std::nullopt },
        { "32768", std::nullopt },
        { "99999999999999999999999", std::nullopt },
        { "", std::nullopt }, // a cancelled prompt
        { "   ", std::nullopt },
        { "+", std::nullopt },
        { "-", std::nullopt },
        { "+-3", std::nullopt },
        { "+ 5", std::nullopt },
        { "1 2", std::nullopt },
        { "2.5", std::nullopt },
        { "10.0", std::nullopt },
        { "1e3", std::nullopt },
        { "0x10", std::nullopt },
        { "12a", std::nullopt },
        { "ten", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("reply '" + c.reply + "'");
        EXPECT_EQ(lineLengthFromReply(c.reply), c.expected);
    }
}

struct FixedCase
{
    const char *name;
    int n;
    std::string in;
    std::string expected;
    // One step for each CR LF written and one for each character read. With n = 3, "abcdefg" takes
    // 4 breaks and 7 bytes, so 11.
    std::int64_t steps;
};

TEST(FixedLengthCore, CutsTheSourceIntoLinesOfNMinusOneBytes)
{
    // Apart from the first, a break is written only when more text follows it: "abcd" with n = 3
    // stops after 6 steps, where the next CR LF would be due. A CR or LF in the source becomes a
    // space and fills a place in the line like any other byte.
    const std::vector<FixedCase> cases = {
        { "groups of two", 3, "abcdefg", "\r\nab\r\ncd\r\nef\r\ng", 11 },
        { "line ends become spaces", 4, "ab\r\ncd", "\r\nab \r\n cd", 8 },
        { "multiple of n-1 has no final break", 3, "abcd", "\r\nab\r\ncd", 6 },
        { "one byte a line", 2, "abc", "\r\na\r\nb\r\nc", 6 },
        { "exactly one line", 5, "abcd", "\r\nabcd", 5 },
        { "one byte into the second line", 5, "abcde", "\r\nabcd\r\ne", 7 },
        { "longest length", 32767, "abc", "\r\nabc", 4 },
        { "lone CR and LF", 3, "\r\n\n\r", "\r\n  \r\n  ", 6 },
        { "empty source", 3, "", "\r\n", 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixedLengthCore core(c.n);
        std::string out;
        core.feed(c.in, out);
        core.finish(out);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(core.steps(), c.steps);
    }
}

// The operation step by step: a step emits CR LF when the step count is a multiple of n and
// reads one byte otherwise; the end test follows every step.
std::string stepwise(int n, std::string_view in, std::int64_t &steps)
{
    std::string out;
    steps = 0;
    std::size_t read = 0;
    // The test comes last because step 0 writes a break before anything is read, so an empty
    // source still gives one CR LF and one step.
    do {
        if (steps % n == 0) {
            out += "\r\n";
        } else {
            // Stays in range: the first pass is a break, and later passes start only while unread
            // bytes remain.
            const char c = in[read++];
            out += (c == '\r' || c == '\n') ? ' ' : c;
        }
        ++steps;
    } while (read < in.size());
    return out;
}

TEST(FixedLengthCore, PartsGiveTheSameResultAsTheWholeAndAsTheStepwiseRun)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        // From 2 up, as with n = 1 every step would be a break and the model would never finish.
        const int n = std::uniform_int_distribution<int>(2, 9)(rng);
        const std::string in = test::randomText(rng, "ab\r\n", 60);
        SCOPED_TRACE("n " + std::to_string(n) + " source '" + in + "'");
        FixedLengthCore whole(n), parted(n);
        std::string wholeOut, partedOut;
        whole.feed(in, wholeOut);
        whole.finish(wholeOut);
        // An empty source yields no parts, so finish alone must then write the opening CR LF.
        for (std::string_view part : test::randomParts(in, rng))
            parted.feed(part, partedOut);
        parted.finish(partedOut);
        EXPECT_EQ(partedOut, wholeOut);
        EXPECT_EQ(parted.steps(), whole.steps());

        std::int64_t steps = 0;
        EXPECT_EQ(wholeOut, stepwise(n, in, steps));
        EXPECT_EQ(whole.steps(), steps);
    }
}

TEST(FixedLengthCore, Utf8CutsLinesOfNMinusOneCharacters)
{
    // Here n counts characters, not bytes: "perché sì" has 9 characters, which with n = 4 need 3
    // breaks and make 12 steps. Bytes that form no valid sequence count one each, so the cut
    // \xE2\x82 fills two places.
    const std::vector<FixedCase> cases = {
        { "accented letter at the end", 3, "città", "\r\nci\r\ntt\r\nà", 8 },
        { "accented letters at a boundary", 4, "perché sì", "\r\nper\r\nché\r\n sì", 12 },
        { "one character a line", 2, "aàb", "\r\na\r\nà\r\nb", 6 },
        { "four bytes, one character", 2, "😀x", "\r\n😀\r\nx", 4 },
        { "three bytes", 3, "€€€", "\r\n€€\r\n€", 5 },
        { "line ends become spaces", 4, "à\r\nè", "\r\nà  \r\nè", 6 },
        { "an invalid byte is one character", 3,
            "a\xE8"
            "b\xFF",
            "\r\na\xE8\r\nb\xFF", 6 },
        { "a cut character at the end: one a byte", 3, "ab\xE2\x82", "\r\nab\r\n\xE2\x82", 6 },
        { "a lone continuation byte", 2, "\x80\xC3\xA0", "\r\n\x80\r\n\xC3\xA0", 4 },
        { "empty source", 3, "", "\r\n", 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixedLengthCore core(c.n, Encoding::Utf8);
        std::string out;
        core.feed(c.in, out);
        core.finish(out);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(core.steps(), c.steps);
    }
}

// Step by step over the characters of UTF-8 text, each a valid sequence or one byte.
std::string utf8Stepwise(int n, std::string_view in, std::int64_t &steps)
{
    std::string stepped;
    steps = 0;
    std::u32string characters = decodeUtf8Escaped(in);
    std::size_t read = 0;
    do {
        if (steps % n == 0) {
            stepped += "\r\n";
        } else {
            const char32_t c = characters[read++];
            // Encoding the single character again must give back the bytes it was read from,
            // invalid ones included, or the comparison with the core's output would fail.
            stepped += (c == U'\r' || c == U'\n') ? std::string(" ")
                                                  : encodeUtf8Escaped(std::u32string(1, c));
        }
        ++steps;
    } while (read < characters.size());
    return stepped;
}

TEST(FixedLengthCore, Utf8PartsGiveTheSameResultAsTheWholeAndAsTheStepwiseRun)
{
    std::mt19937 rng(4);
    for (int round = 0; round < 300; ++round) {
        const int n = std::uniform_int_distribution<int>(2, 6)(rng);
        // Drawn byte by byte, so the bytes of à and € sometimes form a character and often stand
        // alone or cut.
        const std::string in = test::randomText(rng, "a\r\n\xC3\xA0\xE2\x82\xAC\xFF", 40);
        SCOPED_TRACE("n " + std::to_string(n) + " source " + testing::PrintToString(in));
        FixedLengthCore whole(n, Encoding::Utf8), parted(n, Encoding::Utf8);
        std::string wholeOut, partedOut;
        whole.feed(in, wholeOut);
        whole.finish(wholeOut);
        for (std::string_view part : test::randomParts(in, rng))
            parted.feed(part, partedOut);
        parted.finish(partedOut);
        EXPECT_EQ(partedOut, wholeOut);
        EXPECT_EQ(parted.steps(), whole.steps());

        std::int64_t steps = 0;
        EXPECT_EQ(wholeOut, utf8Stepwise(n, in, steps));
        EXPECT_EQ(whole.steps(), steps);
    }
}

TEST(FixedLengthCore, Utf8LongTextsAgreeWithTheStepwiseRun)
{
    // Words of ASCII and of two-byte characters long enough to fill blocks of bytes, with
    // longer characters, line ends, stray bytes and cut characters among them.
    const std::vector<std::string> pieces = { "abc", "defghijklmnopq", "\u00E0", "\u00E8\u00E9",
        "\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438", "\u20AC", "\U0001F600", "\r\n", "\xFF",
        "\x80", "\xC3", "\xE2\x82" };
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        const int n = std::uniform_int_distribution<int>(2, 40)(rng);
        const std::string in = test::randomPieces(rng, pieces, 30);
        SCOPED_TRACE("n " + std::to_string(n) + " source " + testing::PrintToString(in));
        FixedLengthCore whole(n, Encoding::Utf8), parted(n, Encoding::Utf8);
        std::string wholeOut, partedOut;
        whole.feed(in, wholeOut);
        whole.finish(wholeOut);
        // Parts of up to 40 bytes leave room for long runs inside one call, while still cutting
        // characters between calls.
        for (std::string_view part : test::randomParts(in, rng, 40))
            parted.feed(part, partedOut);
        parted.finish(partedOut);
        std::int64_t steps = 0;
        EXPECT_EQ(wholeOut, utf8Stepwise(n, in, steps));
        EXPECT_EQ(whole.steps(), steps);
        EXPECT_EQ(partedOut, wholeOut);
    }
}

} // namespace
} // namespace quendo
