// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/encoding.h"

#include "textfiles/utf8.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

using namespace quendo;

namespace {

struct JudgeRow
{
    std::string_view name;
    std::string bytes;
    Encoding whole;
    Encoding beginning; // the same bytes as the start of a longer source
};

const JudgeRow kJudged[] = {
    { "empty", "", Encoding::Windows1252, Encoding::Windows1252 },
    { "ascii", "riga uno\r\nriga due\r\n", Encoding::Windows1252, Encoding::Windows1252 },
    { "accented", "citt\xC3\xA0 e perch\xC3\xA9\r\n", Encoding::Utf8, Encoding::Utf8 },
    { "code page", "citt\xE0\r\n", Encoding::Windows1252, Encoding::Windows1252 },
    { "bom only", "\xEF\xBB\xBF", Encoding::Utf8, Encoding::Utf8 },
    { "bom and ascii",
        "\xEF\xBB\xBF"
        "abc",
        Encoding::Utf8, Encoding::Utf8 },
    { "four bytes", "\xF0\x9F\x98\x80", Encoding::Utf8, Encoding::Utf8 },
    { "valid, then a code-page byte", "\xC3\xA0 e \xE8 ok", Encoding::Windows1252,
        Encoding::Windows1252 },
    { "bom, then a code-page byte", "\xEF\xBB\xBF\xE8 ok", Encoding::Windows1252,
        Encoding::Windows1252 },
    { "overlong", "\xC0\xAF", Encoding::Windows1252, Encoding::Windows1252 },
    { "surrogate", "\xED\xA0\x80", Encoding::Windows1252, Encoding::Windows1252 },
    { "cut at the end", "\xC3\xA0\xE2\x82", Encoding::Windows1252, Encoding::Utf8 },
    { "part of a mark", "\xEF\xBB", Encoding::Windows1252, Encoding::Windows1252 },
};

} // namespace

TEST(Encoding, DecidesFromTheBytes)
{
    for (const JudgeRow &row : kJudged) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(judgeEncoding(row.bytes), row.whole);
        EncodingJudge judge;
        judge.feed(row.bytes);
        EXPECT_EQ(judge.decision(false), row.beginning);
    }
}

TEST(Encoding, PiecesGiveTheSameDecision)
{
    for (const JudgeRow &row : kJudged) {
        for (std::size_t piece : { 1, 2, 3 }) {
            SCOPED_TRACE(std::string(row.name) + " in pieces of " + std::to_string(piece));
            EncodingJudge judge;
            for (std::size_t at = 0; at < row.bytes.size(); at += piece)
                judge.feed(std::string_view(row.bytes).substr(at, piece));
            EXPECT_EQ(judge.decision(), row.whole);
            EXPECT_EQ(judge.decision(false), row.beginning);
        }
    }
}

// The decision on a whole source, the plain way: every byte beyond ASCII begins a valid
// sequence, and one of them is there or the mark is.
Encoding plainDecision(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    bool wide = false;
    while (p != end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = utf8ValidLength(p, end);
        if (length == 0)
            return Encoding::Windows1252;
        wide = true;
        p += length;
    }
    return wide || startsWithUtf8Bom(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
}

TEST(Encoding, LongTextsInAnyPiecesAgreeWithThePlainDecision)
{
    // ASCII and two-byte characters long enough to fill blocks, with longer characters,
    // stray continuation and lead bytes, an overlong form, a code-page byte and the mark.
    const std::string pieces[]
        = { "abcdefghijklm", "x", "\u00E0", "\u00E8\u00E9\u00EC", "\u0431\u0432\u0433\u0434",
              "\u20AC", "\U0001F600", "\x80", "\xC3", "\xC0\xAF", "\xE8", "\xEF\xBB\xBF" };
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        // Mostly sound text, so that a fault far into it is what decides.
        const bool sound = round % 2 == 0;
        for (int n = std::uniform_int_distribution<int>(0, 40)(rng); n > 0; --n)
            bytes += pieces[std::uniform_int_distribution<std::size_t>(0, sound ? 6 : 11)(rng)];
        if (sound && round % 4 == 0)
            bytes.insert(std::uniform_int_distribution<std::size_t>(0, bytes.size())(rng), "\xE8");
        SCOPED_TRACE(testing::PrintToString(bytes));
        const Encoding expected = plainDecision(bytes);
        EXPECT_EQ(judgeEncoding(bytes), expected);
        EncodingJudge judge;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 40)(rng);
            judge.feed(std::string_view(bytes).substr(at, piece));
            at += piece;
        }
        EXPECT_EQ(judge.decision(), expected);
    }
}

TEST(Encoding, KnowsUtf16AndUtf32)
{
    using namespace std::string_literals;
    struct Row
    {
        std::string bytes;
        std::optional<std::string_view> name;
    };
    const Row table[] = {
        { "\xFF\xFE"
          "a\0"s,
            "UTF-16 LE" },
        { "\xFE\xFF\0a"s, "UTF-16 BE" },
        { "\xFF\xFE\0\0a\0\0\0"s, "UTF-32 LE" },
        { "\0\0\xFE\xFF"s, "UTF-32 BE" },
        { "c\0i\0t\0t\0\xE0\0"s, "UTF-16 LE" },
        { "\0c\0i\0t\0t\0\xE0"s, "UTF-16 BE" },
        { "c\0i\0t\0\x01\x4E"s, "UTF-16 LE" }, // a character beyond the first 256 among them
        { "c\0i\0\x01\x4E\x02\x4E"s, std::nullopt }, // too few zeros to tell
        { "\0\x01\x80\xFF"s, std::nullopt },
        { "c\0\0\0i\0\0\0"s, "UTF-32 LE" },
        { "\0\0\0c\0\0\0i"s, "UTF-32 BE" },
        { "\xFF\xFE"
          "\0\xD8"
          "a\0"s,
            std::nullopt }, // a surrogate without its pair
        { "\xFF\xFE"
          "x"s,
            std::nullopt }, // "ÿþx" in the code page: no whole unit after it
        { "\xFF\xFE\xFD\xFC\xDB\xDA\xD9\xD8"s, std::nullopt },
        { "citt\xE0\r\n"s, std::nullopt },
        { "citt\xC3\xA0"s, std::nullopt },
        { "a\0\0b"s, std::nullopt },
        { "\0\0\0\0\0\0\0\0"s, std::nullopt },
        { "a\0"s, std::nullopt }, // one unit is too little to tell
        { "a\0b\0c\0\0\0"s, std::nullopt }, // a zero where UTF-16 LE text has none
        { ""s, std::nullopt },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(testing::PrintToString(row.bytes));
        EXPECT_EQ(wideEncodingOf(row.bytes), row.name);
    }
}

// What the programs read as UTF-16 and refuse as UTF-32: the marks with what a file may have
// gained or lost after them, text of any script by its zero bytes, and never a source without a
// zero byte or a mark.
TEST(Encoding, TellsUtf16AndUtf32SourcesByMarkAndPattern)
{
    using namespace std::string_literals;
    struct Row
    {
        std::string_view what;
        std::string bytes;
        std::optional<std::string_view> name;
        bool mark = false;
    };
    // "中文" and a line end, in both byte orders; a character beyond U+FFFF as its pair.
    const std::string hanLe = "\x2D\x4E\x87\x65\r\0\n\0"s;
    const std::string hanBe = "\x4E\x2D\x65\x87\0\r\0\n"s;
    const std::string pairLe = "\x40\xD8\x00\xDC"s;
    std::string backwards;
    for (int b = 255; b >= 0; --b)
        backwards += char(b);
    std::string longHan;
    while (longHan.size() < 1016)
        longHan += hanLe;
    longHan += "\x2D\x4E\x87\x65\x2D\x4E"s + pairLe + hanLe;
    const Row table[] = {
        { "mark, a line and a stray LF", "\xFF\xFE"s + "a\0\r\0\n\0\n"s, "UTF-16 LE", true },
        { "big-endian mark and a stray LF", "\xFE\xFF\0a\0\r\0\n\n"s, "UTF-16 BE", true },
        { "mark, then an unpaired surrogate", "\xFF\xFE\0\xD8"s + "a\0"s, "UTF-16 LE", true },
        { "mark, then a low surrogate alone", "\xFE\xFF\xDC\0\0a"s, "UTF-16 BE", true },
        { "mark alone", "\xFF\xFE"s, "UTF-16 LE", true },
        { "han, no mark", hanLe + hanLe, "UTF-16 LE", false },
        { "han big-endian, no mark", hanBe + hanBe, "UTF-16 BE", false },
        { "han and a pair", pairLe + hanLe, "UTF-16 LE", false },
        { "han, a pair cut by the sample's end", longHan, "UTF-16 LE", false },
        { "han, an unpaired surrogate", "\x40\xD8"s + hanLe, std::nullopt },
        { "han, a line end across two units", hanLe + "\x41\r\0\x4E"s, std::nullopt },
        { "han without a line end", "\x2D\x4E\x87\x65\x2D\x4E\x87\x65"s, std::nullopt },
        { "UTF-32 mark and a stray LF", "\xFF\xFE\0\0a\0\0\0\n"s, "UTF-32 LE", true },
        { "UTF-32 mark and a surrogate", "\0\0\xFE\xFF\0\0\xD8\0"s, "UTF-32 BE", true },
        { "UTF-32, no mark, a stray LF", "\0\0\0c\0\0\0i\n"s, "UTF-32 BE", false },
        { "UTF-32, no mark, three stray bytes", "c\0\0\0i\0\0\0\r\0\n"s, "UTF-32 LE", false },
        { "code page", "citt\xE0\r\n"s, std::nullopt },
        { "UTF-8", "citt\xC3\xA0\r\n"s, std::nullopt },
        { "UTF-8 with its mark", "\xEF\xBB\xBF"s + "a\r\n"s, std::nullopt },
        { "mark and one stray LF, no text", "\xFF\xFE\n"s, "UTF-16 LE", true },
        { "big-endian mark and one stray LF, no text", "\xFE\xFF\n"s, "UTF-16 BE", true },
        { "no mark, a line and a stray LF", "a\0\r\0\n\0\n"s, "UTF-16 LE", false },
        { "han, no mark, a stray LF", hanLe + hanLe + "\n"s, "UTF-16 LE", false },
        { "han big-endian, no mark, a stray LF", hanBe + hanBe + "\n"s, "UTF-16 BE", false },
        { "a zero among code-page bytes", "abc\0"s, std::nullopt },
        { "zeros", "\0\0\0\0"s, std::nullopt },
        { "a CR LF of bytes among zeros", "a\0b\0\0\r\n\0"s, std::nullopt },
        { "a CR LF of bytes in little-endian text", hanLe + "\r\n"s, std::nullopt },
        { "code page beginning \xFF\xFE, no text after it", backwards, std::nullopt },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.what);
        const std::optional<WideSource> found = wideSourceOf(row.bytes);
        ASSERT_EQ(found.has_value(), row.name.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->name, *row.name);
        EXPECT_EQ(found->utf16, row.name->starts_with("UTF-16"));
        EXPECT_EQ(found->little, row.name->ends_with("LE"));
        EXPECT_EQ(found->mark, row.mark);
    }
}

// Text in Windows-1252 or UTF-8 has no zero byte: however it begins, it is never taken for
// UTF-16 or UTF-32 unless it begins with one of their marks.
TEST(Encoding, NoSourceWithoutAZeroOrAMarkIsWide)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(std::uniform_int_distribution<std::size_t>(0, 1200)(rng), '\0');
        for (char &c : bytes)
            c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
        if (bytes.size() >= 2 && (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")))
            bytes[0] = 'x';
        EXPECT_EQ(wideSourceOf(bytes), std::nullopt) << testing::PrintToString(bytes);
    }
}
