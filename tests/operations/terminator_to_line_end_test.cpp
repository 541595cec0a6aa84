// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/terminator_to_line_end.h"

#include "chunks.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quendo {
namespace {

// Checks how a typed entry becomes a terminator and how a core turns each terminator into a CR LF.
// terminatorFromEntry drops the spaces around the entry and gives a value only if exactly one
// character is left, a byte or a UTF-8 sequence by the encoding. A core appends to the caller's
// string as it is fed, and keeps its counts and the last character across parts. The UTF-8 tests
// call finish after the last part, because a part can end within a character. Random texts then
// check that cutting a source into parts changes neither output nor counts.
TEST(TerminatorFromEntry, AcceptsExactlyOneByteBetweenSpaces)
{
    struct Case
    {
        std::string entry;
        std::optional<char> expected;
    };
    // Only the outer spaces go: " a b " still has three characters, its inner space among them,
    // and is refused.
    const std::vector<Case> cases = {
        { ";", ';' },
        { "  ;   ", ';' },
        { "\t", '\t' }, // a tab is not a space
        { " \t ", '\t' },
        { "\xE0", '\xE0' }, // any code-page byte
        { "", std::nullopt },
        { " ", std::nullopt },
        { "    ", std::nullopt },
        { "59", std::nullopt }, // a code typed as digits is two characters
        { " a b ", std::nullopt },
        { "\t;", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("entry '" + c.entry + "'");
        EXPECT_EQ(terminatorFromEntry(c.entry), c.expected);
    }
}

struct TerminatorCase
{
    const char *name;
    char terminator;
    std::string in;
    std::string expected;
    std::int64_t terminators;
};

TEST(TerminatorToLineEndCore, ReplacesEachTerminatorByCrLf)
{
    // With LF as the terminator, the CR before it is an ordinary byte and is copied: "a\r\n"
    // becomes "a\r\r\n".
    const std::vector<TerminatorCase> cases = {
        { "records", ';', "a;b;c", "a\r\nb\r\nc", 2 },
        { "final terminator", ';', "a;b;", "a\r\nb\r\n", 2 },
        { "case-sensitive", 'x', "xXx", "\r\nX\r\n", 2 },
        { "source line ends are copied", ';', "a;\r\nb", "a\r\n\r\nb", 1 },
        { "no terminator", ';', "abc\r\n", "abc\r\n", 0 },
        { "adjacent terminators", '|', "||", "\r\n\r\n", 2 },
        { "LF as terminator", '\n', "a\r\nb\n", "a\r\r\nb\r\n", 2 },
        { "high byte", '\xA7', "a\xA7z", "a\r\nz", 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminatorToLineEndCore core(c.terminator);
        std::string out;
        core.feed(c.in, out);
        EXPECT_EQ(out, c.expected);
        // Without an encoding a step is one byte, whether it is copied or replaced.
        EXPECT_EQ(core.steps(), static_cast<std::int64_t>(c.in.size()));
        EXPECT_EQ(core.terminators(), c.terminators);
        // back() needs a source of at least one byte, so the empty one has its own test.
        EXPECT_EQ(core.lastChar(), std::optional<char>(c.in.back()));
    }
}

TEST(TerminatorToLineEndCore, EmptySourceReadsNothing)
{
    TerminatorToLineEndCore core(';');
    std::string out;
    core.feed("", out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(core.steps(), 0);
    EXPECT_EQ(core.terminators(), 0);
    // No value, rather than a zero byte, which a source could really contain.
    EXPECT_EQ(core.lastChar(), std::nullopt);
}

TEST(TerminatorToLineEndCore, PartsGiveTheSameResultAsTheWhole)
{
    std::mt19937 rng(2);
    for (int round = 0; round < 300; ++round) {
        // So few different characters put terminators, CRs and LFs next to each other often.
        const std::string in = test::randomText(rng, "a;\r\n", 60);
        SCOPED_TRACE(in);
        TerminatorToLineEndCore whole(';'), parted(';');
        std::string wholeOut, partedOut;
        whole.feed(in, wholeOut);
        // All parts go to one core and one string, so whatever the core carries over a cut is put
        // to the test.
        for (std::string_view part : test::randomParts(in, rng))
            parted.feed(part, partedOut);
        EXPECT_EQ(partedOut, wholeOut);
        EXPECT_EQ(parted.steps(), whole.steps());
        EXPECT_EQ(parted.terminators(), whole.terminators());
        EXPECT_EQ(parted.lastChar(), whole.lastChar());
    }
}

TEST(TerminatorFromEntry, Utf8CountsCharacters)
{
    struct Case
    {
        std::string entry;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        { "§", "§" },
        { "  é  ", "é" },
        { "€", "€" },
        { ";", ";" },
        { "😀", "😀" },
        { "è1", std::nullopt },
        { "e\xCC\x81", std::nullopt }, // e and a combining accent: two characters
        { "  ", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("entry '" + c.entry + "'");
        EXPECT_EQ(terminatorFromEntry(c.entry, Encoding::Utf8), c.expected);
    }
    // The same sign in both encodings: in Windows-1252 the byte A7 is one character, while its
    // UTF-8 form C2 A7 counts as two and is refused.
    EXPECT_EQ(terminatorFromEntry(" \xA7 ", Encoding::Windows1252), std::string("\xA7"));
    EXPECT_EQ(terminatorFromEntry("\xC2\xA7", Encoding::Windows1252), std::nullopt);
}

TEST(TerminatorToLineEndCore, Utf8MatchesTheWholeCharacter)
{
    struct Case
    {
        const char *name;
        std::string terminator;
        std::string in;
        std::string expected;
        std::int64_t terminators, steps;
        std::string last;
    };
    // Steps count characters here, not bytes: "a§b§" is 6 bytes but 4 steps. A byte that belongs
    // to no valid character is a step of its own, so "x§" and the two bytes of a cut character
    // also make 4, and the last character is then the single byte 82. In "àèà" both letters begin
    // with C3, so the lead byte alone must not count as a match.
    const std::vector<Case> cases = {
        { "two-byte terminator", "§", "a§b§", "a\r\nb\r\n", 2, 4, "§" },
        { "three-byte terminator", "€", "5€6€7", "5\r\n6\r\n7", 2, 5, "7" },
        { "ASCII terminator in UTF-8 text", ";", "città;però", "città\r\nperò", 1, 10, "ò" },
        { "other characters sharing its lead byte", "à", "àèà", "\r\nè\r\n", 2, 3, "à" },
        { "invalid bytes copied", "§", "a\xFF§\xE8", "a\xFF\r\n\xE8", 1, 4, "\xE8" },
        { "a cut character at the end", "§", "x§\xE2\x82", "x\r\n\xE2\x82", 1, 4, "\x82" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminatorToLineEndCore core(c.terminator, Encoding::Utf8);
        std::string out;
        core.feed(c.in, out);
        core.finish(out);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(core.terminators(), c.terminators);
        EXPECT_EQ(core.steps(), c.steps);
        EXPECT_EQ(core.lastCharacter(), c.last);
    }
}

TEST(TerminatorToLineEndCore, Utf8PartsGiveTheSameResultAsTheWhole)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        // The bytes of §, à and €, with FF, which is valid nowhere in UTF-8.
        const std::string in = test::randomText(rng, "a;\xC2\xA7\xC3\xA0\xE2\x82\xAC\xFF", 60);
        // Printed with escapes, as the raw bytes may not be valid text.
        SCOPED_TRACE(testing::PrintToString(in));
        TerminatorToLineEndCore whole("\xC2\xA7", Encoding::Utf8),
            parted("\xC2\xA7", Encoding::Utf8);
        std::string wholeOut, partedOut;
        whole.feed(in, wholeOut);
        whole.finish(wholeOut);
        for (std::string_view part : test::randomParts(in, rng))
            parted.feed(part, partedOut);
        // Once only, after the last part: a cut between C2 and A7 must still give one terminator
        // when the A7 arrives.
        parted.finish(partedOut);
        EXPECT_EQ(partedOut, wholeOut);
        EXPECT_EQ(parted.steps(), whole.steps());
        EXPECT_EQ(parted.terminators(), whole.terminators());
        EXPECT_EQ(parted.lastCharacter(), whole.lastCharacter());
    }
}

} // namespace
} // namespace quendo
