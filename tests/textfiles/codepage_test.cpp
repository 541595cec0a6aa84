// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/case_fold.h"
#include "textfiles/codepage.h"
#include "textfiles/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace quendo;

TEST(Codepage, EveryByteSurvivesTheRoundTrip)
{
    for (int b = 0; b < 256; ++b) {
        char32_t c = cp1252ToUnicode(static_cast<unsigned char>(b));
        auto back = unicodeToCp1252(c);
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, b);
    }
}

TEST(Codepage, DecodesTheCodePageCharacters)
{
    EXPECT_EQ(cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(cp1252ToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(cp1252ToUnicode(0x81), U'\u0081'); // undefined: its C1 code point
    EXPECT_EQ(cp1252ToUnicode(0xE0), U'\u00E0');
    EXPECT_EQ(cp1252ToUtf8("a\x80\xE8"), "a\u20AC\u00E8");
}

TEST(Codepage, RefusesWhatItCannotHoldWithoutReplacing)
{
    auto ok = encodeCp1252(U"perché €");
    EXPECT_FALSE(ok.unencodable);
    EXPECT_EQ(ok.bytes, "perch\xE9 \x80");
    auto bad = encodeCp1252(U"a\u0101b");
    ASSERT_TRUE(bad.unencodable);
    EXPECT_EQ(*bad.unencodable, U'\u0101');
    EXPECT_FALSE(unicodeToCp1252(U'\u0080')); // 0x80 holds the euro sign, not this C1 code
}

TEST(Codepage, FoldsTheCodePageLetterPairs)
{
    const std::pair<unsigned char, unsigned char> pairs[] = {
        { 'A', 'a' },
        { 'Z', 'z' },
        { 0xC0, 0xE0 },
        { 0xC9, 0xE9 },
        { 0xDE, 0xFE },
        { 0x8A, 0x9A },
        { 0x8C, 0x9C },
        { 0x8E, 0x9E },
        { 0x9F, 0xFF },
    };
    for (auto [upper, lower] : pairs) {
        EXPECT_EQ(foldCaseCp1252(upper), lower) << int(upper);
        EXPECT_EQ(foldCaseCp1252(lower), lower) << int(lower);
    }
    // No partner: the multiplication and division signs, sharp s, digits.
    for (int b : { 0xD7, 0xF7, 0xDF, int('1'), int('@'), int('[') })
        EXPECT_EQ(foldCaseCp1252(static_cast<unsigned char>(b)), b) << b;
}

TEST(Codepage, DecodesOnlyValidUtf8)
{
    struct Row
    {
        std::string_view bytes;
        std::optional<std::u32string> text;
    };
    const Row table[] = {
        { "", U"" },
        { "citt\xC3\xA0", U"città" },
        { "\xE2\x82\xAC\xF0\x9F\x98\x80", U"€\U0001F600" },
        { "\xEF\xBB\xBFx", U"\uFEFFx" },
        { "\xF4\x8F\xBF\xBF", U"\U0010FFFF" },
        { "caff\xE8", std::nullopt }, // a code-page byte
        { "\xC0\x80", std::nullopt }, // overlong
        { "\xE0\x80\x80", std::nullopt }, // overlong
        { "\xED\xA0\x80", std::nullopt }, // a surrogate
        { "\xF4\x90\x80\x80", std::nullopt }, // past U+10FFFF
        { "\xE2\x82", std::nullopt }, // cut short
        { "\x80", std::nullopt }, // a lone continuation byte
        { "\xC3\x28", std::nullopt },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(std::string(row.bytes));
        EXPECT_EQ(decodeUtf8(row.bytes), row.text);
        if (row.text) {
            EXPECT_EQ(encodeUtf8(*row.text), row.bytes);
        }
    }
}

TEST(Codepage, EscapedUtf8GivesBackAnyBytes)
{
    for (std::string_view bytes : { std::string_view("perch\xC3\xA9"), std::string_view("\xFF\xFE"),
             std::string_view("a\xE8\xC3\xA8\xE2\x82"), std::string_view("\xED\xA0\x80") }) {
        SCOPED_TRACE(std::string(bytes));
        EXPECT_EQ(encodeUtf8Escaped(decodeUtf8Escaped(bytes)), bytes);
    }
    // Each byte that does not decode is one character.
    EXPECT_EQ(decodeUtf8Escaped("a\xE8\xC3\xA8").size(), 3u);
}

TEST(Codepage, Utf8BackToTheCodePage)
{
    EXPECT_EQ(utf8ToCp1252Lossy("caff\xC3\xA8 \xE2\x82\xAC"), "caff\xE8 \x80");
    EXPECT_EQ(utf8ToCp1252Lossy("\xCE\xA9"), "?"); // not in the code page
    EXPECT_EQ(utf8ToCp1252Lossy("a\xFF"), "a?"); // not UTF-8
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1252Lossy(cp1252ToUtf8(all)), all);
    EXPECT_EQ(cp1252Utf8Length(all), cp1252ToUtf8(all).size());
}

TEST(Codepage, FoldsUnicodeCaseOneCharacterToOne)
{
    const std::pair<char32_t, char32_t> folds[] = {
        { U'A', U'a' },
        { U'À', U'à' },
        { U'É', U'é' },
        { U'Ç', U'ç' },
        { U'Œ', U'œ' },
        { U'Ÿ', U'ÿ' },
        { U'Σ', U'σ' },
        { U'ς', U'σ' }, // final sigma
        { U'Д', U'д' },
        { U'ẞ', U'ß' }, // whose full folding is "ss"
        { U'\u212A', U'k' }, // Kelvin sign
        { U'ſ', U's' },
        { U'İ', U'İ' }, // no simple folding: its full one is two characters
        { U'ß', U'ß' },
        { U'à', U'à' },
        { U'7', U'7' },
        { U'€', U'€' },
    };
    for (auto [c, folded] : folds)
        EXPECT_EQ(foldCaseUnicode(c), folded) << std::uint32_t(c);
}

TEST(Codepage, OnlyKAndSAreFoldedToFromBeyondAscii)
{
    std::string targets;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char32_t folded = foldCaseUnicode(c);
        if (folded < 0x80 && targets.find(char(folded)) == std::string::npos)
            targets += char(folded);
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, kAsciiFoldsOfWide);
}

TEST(Codepage, EveryCharacterThatFoldsToOneIsFound)
{
    // Against every code point folded one by one: the letters with a partner, those with
    // several (σ, θ, k, s, å), one whose capital folds from three bytes (ß), and characters
    // without a case (7, €), one of three bytes whose capital has two (ⱥ) and one beyond the
    // first plane (𐐨).
    const std::u32string targets = U"aàσθksåß7€ⱥ𐐨";
    std::vector<std::vector<char32_t>> expected(targets.size());
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::size_t at = targets.find(foldCaseUnicode(c));
        if (at != std::u32string::npos)
            expected[at].push_back(c);
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(std::uint32_t(targets[i]));
        EXPECT_EQ(charactersFoldingTo(targets[i]), expected[i]);
    }
    EXPECT_EQ(charactersFoldingTo(U'σ'), (std::vector<char32_t> { U'Σ', U'ς', U'σ' }));
}

TEST(Codepage, TheBlockDecodingGivesThePlainLoopsText)
{
    // Every byte beyond ASCII at each place around the 32- and 64-byte edges, after and before
    // runs of ASCII shorter and longer than half a block, and blocks of them alone.
    std::vector<std::string> texts;
    for (std::size_t size : { 0, 1, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 97, 130 }) {
        std::string plain(size, 'a');
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<char>('a' + i % 26);
        texts.push_back(plain);
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char high = static_cast<char>(b);
            texts.push_back(std::string(size, high));
            for (std::size_t i = 0; i < size; i += 1 + i % 5) {
                std::string one = plain;
                one[i] = high;
                texts.push_back(one);
            }
        }
        std::string mixed = plain;
        for (std::size_t i = 0; i < size; i += 17)
            mixed[i] = static_cast<char>(0x80 + i % 128);
        texts.push_back(mixed);
    }
    for (const std::string &text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        ASSERT_EQ(cp1252ToUtf8(text), cp1252ToUtf8Plain(text));
    }
}
