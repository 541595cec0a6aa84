#include "textfiles/codepage.h"

#include <gtest/gtest.h>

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
