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
