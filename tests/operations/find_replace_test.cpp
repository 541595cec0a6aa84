// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/find_replace.h"

#include "chunks.h"
#include "textfiles/case_fold.h"
#include "textfiles/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quendo {
namespace {

// Checks that FindReplaceCore detects a text in a line ignoring case but replaces only the
// occurrences that match exactly, in the default code-page mode and in Encoding::Utf8. Tables of
// hand-written cases fix the output and the detection flag; seeded random lines then compare the
// ways of feeding a line with each other and with slow, plain models. A line goes in through
// feedLine in any number of parts, and endLine closes it and tells whether the text was detected,
// while wholeLine takes it in a single call.
struct LineResult
{
    std::string out;
    bool detected;
};

// Both calls append to the same string, because a partial match at the end of the line stays held
// back until endLine releases it. The output is therefore complete only after endLine.
LineResult runLine(FindReplaceCore &core, std::string_view line)
{
    LineResult r;
    core.feedLine(line, r.out);
    r.detected = core.endLine(r.out);
    return r;
}

struct ReplaceCase
{
    const char *name;
    std::string find;
    std::string replacement;
    std::string line;
    std::string expected;
    // Independent of whether the line changes: find text "a" in "AAA" is detected, yet the line
    // comes out as it went in.
    bool detected;
};

TEST(FindReplaceCore, DetectsIgnoringCaseAndReplacesExactMatches)
{
    // The search must fall back without losing bytes: for "ababc" in "abababca" the attempt at
    // byte 0 fails at byte 4, the one at byte 2 succeeds, and the output is "abXa". The high bytes
    // are Windows-1252, where case pairs lie at differing distances: 0x20 for \xE0 and \xC0, 0x10
    // for \x9A and \x8A, 0x60 for \xFF and \x9F. A fixed distance of 0x20 would wrongly pair the
    // signs \xD7 and \xF7.
    const std::vector<ReplaceCase> cases = {
        { "only the exact case changes", "a", "b", "AaA", "AbA", true },
        { "other case only: counted, unchanged", "a", "b", "AAA", "AAA", true },
        { "mixed cases of a word", "ab", "x", "AB ab Ab aB", "AB x Ab aB", true },
        { "non-overlapping from the left", "aa", "b", "aaaa", "bb", true },
        { "odd run leaves the tail", "aa", "b", "aaa", "ba", true },
        { "empty replacement removes", "ab", "", "xabyabz", "xyz", true },
        { "no occurrence", "q", "z", "abc", "abc", false },
        { "empty line", "a", "b", "", "", false },
        { "find longer than line", "abcd", "x", "abc", "abc", false },
        { "match at both ends", "ab", "_", "abxxab", "_xx_", true },
        { "whole line", "abc", "xyz", "abc", "xyz", true },
        { "partial match falls back", "aab", "X", "aaab", "aX", true },
        { "border overlap", "abab", "X", "abababab", "XX", true },
        { "failed long prefix", "ababc", "X", "abababca", "abXa", true },
        { "replacement holding the find text", "a", "aa", "aXa", "aaXaa", true },
        { "inserted text not searched again", "ab", "a", "aabb", "aab", true },
        { "regular-expression characters are literal", ".*", "+", "a.*b", "a+b", true },
        { "dot matches only a dot", "a.c", "X", "abc", "abc", false },
        { "brackets and backslash", "[\\d]", "#", "x[\\d]y", "x#y", true },
        { "a grave / A grave", "\xE0", "x", "\xC0", "\xC0", true },
        { "A grave replaced, a grave kept", "\xC0", "x", "\xE0\xC0", "\xE0x", true },
        { "s caron pair", "\x9A", "x", "\x8A", "\x8A", true },
        { "S caron pair", "\x8A", "x", "\x9A", "\x9A", true },
        { "y diaeresis pair", "\xFF", "x", "\x9F", "\x9F", true },
        { "OE pair in a word", "c\x9Cur", "x", "C\x8CUR", "C\x8CUR", true },
        { "multiplication and division signs differ", "\xF7", "x", "\xD7", "\xD7", false },
        { "sharp s has no partner", "\xDF", "x", "\xFF", "\xFF", false },
        { "empty find: non-empty line", "", "x", "abc", "abc", true },
        { "empty find: empty line", "", "x", "", "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FindReplaceCore core(c.find, c.replacement);
        const LineResult r = runLine(core, c.line);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.detected, c.detected);
        // Counts lines, not occurrences: "aaaa" with find text "aa" is replaced twice and still
        // adds 1. A line also counts when only another case of the text was found.
        EXPECT_EQ(core.matches(), c.detected ? 1 : 0);
        EXPECT_EQ(core.lines(), 1);
    }
}

TEST(FindReplaceCore, CountsLinesWithDetectionAndStartsEachLineAfresh)
{
    FindReplaceCore empty("", "x");
    for (std::string_view line : { "abc", "", "d" })
        runLine(empty, line);
    EXPECT_EQ(empty.matches(), 2);
    EXPECT_EQ(empty.lines(), 3);

    // A partial match at the end of one line must not continue into the next.
    FindReplaceCore core("ab", "X");
    EXPECT_EQ(runLine(core, "xa").out, "xa");
    // Were the 'a' that ended "xa" still pending, the first 'b' here would complete "ab". It must
    // come out as it is, and only the "ab" after it is replaced, giving "bX".
    const LineResult second = runLine(core, "bab");
    EXPECT_EQ(second.out, "bX");
    EXPECT_EQ(core.matches(), 1);
    EXPECT_EQ(core.lines(), 2);
}

TEST(FindReplaceCore, HoldsBackLessThanTheFindText)
{
    // No 'c' in the line, so nothing matches; whatever is held back is pending input.
    const std::string find = "abababc";
    FindReplaceCore core(find, "X");
    std::mt19937 rng(4);
    const std::string line = test::randomText(rng, "ab", 5000);
    std::string out;
    std::size_t fed = 0;
    for (std::string_view part : test::randomParts(line, rng, 40)) {
        core.feedLine(part, out);
        fed += part.size();
        // Nothing is replaced, so the difference is the number of bytes held back: at most six for
        // this seven-byte text. If the core wrote more than it was given, the unsigned subtraction
        // would wrap to a huge value and fail too.
        ASSERT_LE(fed - out.size(), find.size() - 1);
    }
    core.endLine(out);
    EXPECT_EQ(out, line);
}

// Straightforward model: search the folded line for detection, then replace with repeated
// std::string::find from after each inserted replacement.
LineResult model(const std::string &find, const std::string &replacement, std::string line)
{
    // Folds byte for byte, which keeps the length. The cast to unsigned char matters where plain
    // char is signed, since \xE0 would otherwise be passed on as a negative number.
    auto fold = [](std::string s) {
        for (char &c : s)
            c = static_cast<char>(foldCaseCp1252(static_cast<unsigned char>(c)));
        return s;
    };
    // Needs its own branch: std::string::find reports an empty text at every position, so the loop
    // below would never end, and an empty line would count as detected.
    if (find.empty())
        return { line, !line.empty() };
    const bool detected = fold(line).find(fold(find)) != std::string::npos;
    // Resuming behind the inserted text keeps it from being searched again. With "a" to "aa" in
    // "aXa", the first replacement gives "aaXa", the search goes on at 2, finds the 'a' at 3 and
    // ends with "aaXaa".
    for (std::size_t at = line.find(find); at != std::string::npos;
         at = line.find(find, at + replacement.size())) {
        line.replace(at, find.size(), replacement);
    }
    return { line, detected };
}

TEST(FindReplaceCore, PartsGiveTheSameResultAsTheWholeAndAsTheModel)
{
    std::mt19937 rng(5);
    const std::string alphabet = "aAb\xE0\xC0";
    for (int round = 0; round < 500; ++round) {
        const std::string find = test::randomText(rng, alphabet, 4);
        const std::string replacement = test::randomText(rng, alphabet, 3);
        SCOPED_TRACE("find '" + find + "' replacement '" + replacement + "'");
        // Both cores are kept for five lines, so a match state carried over from one line to the
        // next would show as a difference from the model, which has no memory.
        FindReplaceCore whole(find, replacement), parted(find, replacement);
        for (int l = 0; l < 5; ++l) {
            const std::string line = test::randomText(rng, alphabet, 30);
            SCOPED_TRACE("line '" + line + "'");
            const LineResult expected = model(find, replacement, line);
            const LineResult w = runLine(whole, line);
            LineResult p;
            for (std::string_view part : test::randomParts(line, rng))
                parted.feedLine(part, p.out);
            p.detected = parted.endLine(p.out);
            EXPECT_EQ(w.out, expected.out);
            EXPECT_EQ(w.detected, expected.detected);
            EXPECT_EQ(p.out, expected.out);
            EXPECT_EQ(p.detected, expected.detected);
        }
        EXPECT_EQ(parted.matches(), whole.matches());
        EXPECT_EQ(parted.lines(), whole.lines());
    }
}

TEST(FindReplaceCore, Utf8DetectsByUnicodeCaseFoldingAndReplacesExactMatches)
{
    // Folding can change the number of bytes, so a position in folded text is not a position in
    // the line: the Kelvin sign takes three bytes and folds to the single byte 'k', while U+023A
    // takes two and folds to U+2C65, which takes three. Invalid bytes are copied as they are; \xE8
    // is e grave in Windows-1252 but here does not match the two-byte \xC3\xA8.
    const std::vector<ReplaceCase> cases = {
        { "upper-case find text", "È", "e", "è così", "è così", true },
        { "other case only: counted, unchanged", "À", "a", "città", "città", true },
        { "a word in both cases", "città", "paese", "CITTÀ e città", "CITTÀ e paese", true },
        { "c cedilla", "ç", "c", "GARÇON", "GARÇON", true },
        { "oe ligature", "ŒUVRE", "x", "œuvre", "œuvre", true },
        { "y diaeresis", "ÿ", "y", "Ÿ", "Ÿ", true },
        { "final sigma folds with sigma", "ς", "s", "ΟΔΟΣ", "ΟΔΟΣ", true },
        { "cyrillic", "москва", "Mosca", "МОСКВА и москва", "МОСКВА и Mosca", true },
        { "Kelvin sign folds to k", "k", "x", "1 \u212A", "1 \u212A", true },
        { "the Kelvin sign replaced exactly after an ASCII byte", "\\\u212A", "OOO",
            "O\\\u212A\x03O", "OOOO\x03O", true },
        { "a find text longer than its folded form", "x\u212A", "#", "ax\u212Ab", "a#b", true },
        { "a find text shorter than its folded form", "\u023A", "#", "a\u023Ab\u2C65", "a#b\u2C65",
            true },
        { "ASCII in UTF-8 mode", "ALFA", "beta", "alfa ALFA", "alfa beta", true },
        { "one character to one: no sharp s to ss", "ss", "x", "straße", "straße", false },
        { "accents are not ignored", "e", "x", "é", "é", false },
        { "four-byte characters", "😀", ":)", "a😀b", "a:)b", true },
        { "a code-page byte is not the character", "è", "e", "caff\xE8", "caff\xE8", false },
        { "beside a code-page byte", "È", "e", "caff\xE8 caff\xC3\xA8", "caff\xE8 caff\xC3\xA8",
            true },
        { "invalid bytes copied around a match", "è", "e", "\xFF\xC3\xA8\xFE",
            "\xFF"
            "e\xFE",
            true },
        { "a cut character at the line's end", "è", "e", "\xC3\xA8\xC3", "e\xC3", true },
        { "empty find", "", "x", "è", "è", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FindReplaceCore core(c.find, c.replacement, Encoding::Utf8);
        const LineResult r = runLine(core, c.line);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.detected, c.detected);
        EXPECT_EQ(core.matches(), c.detected ? 1 : 0);
    }
}

// Detection by folding every character of both texts, the plain way.
bool foldedContains(std::string_view line, std::string_view find)
{
    // Working on whole characters means a match cannot begin inside one, and since each folds to
    // exactly one, ß never equals "ss".
    auto fold = [](std::string_view text) {
        std::u32string folded;
        for (char32_t c : decodeUtf8Escaped(text))
            folded += foldCaseUnicode(c);
        return folded;
    };
    return fold(line).find(fold(find)) != std::u32string::npos;
}

TEST(FindReplaceCore, Utf8PartsGiveTheSameResultAsTheWholeLine)
{
    std::mt19937 rng(9);
    // Bytes of à, À, the Kelvin sign and stray bytes, so that characters are often cut.
    const std::string alphabet = "aAkK\xC3\xA0\x80\xE2\x84\xAA\xFF";
    const std::string finds[] = { "à", "ÀA", "kà", "K", "aa" };
    for (int round = 0; round < 400; ++round) {
        const std::string &find = finds[round % std::size(finds)];
        const std::string line = test::randomText(rng, alphabet, 40);
        SCOPED_TRACE(testing::PrintToString(find) + " in " + testing::PrintToString(line));
        FindReplaceCore whole(find, "#", Encoding::Utf8), parted(find, "#", Encoding::Utf8);
        const LineResult w = runLine(whole, line);
        LineResult p;
        for (std::string_view part : test::randomParts(line, rng, 5))
            parted.feedLine(part, p.out);
        p.detected = parted.endLine(p.out);
        EXPECT_EQ(p.out, w.out);
        EXPECT_EQ(p.detected, w.detected);
        // The model covers detection only; the replaced output is checked by comparing the two
        // ways of feeding.
        EXPECT_EQ(w.detected, foldedContains(line, find));
    }
}

// A whole line at once, as the run driver gives it.
LineResult runWholeLine(FindReplaceCore &core, std::string_view line)
{
    LineResult r;
    // Detection is read from the counter, which must rise by one for a line with the text and stay
    // put otherwise. Taking the old value first lets the core have earlier lines behind it.
    const std::int64_t before = core.matches();
    core.wholeLine(line, r.out);
    r.detected = core.matches() != before;
    return r;
}

TEST(FindReplaceCore, Utf8AsciiFindTextsAmongWideCharacters)
{
    // ASCII find texts can still match wider characters, as the long s (\xC5\xBF) folds to 's' and
    // the Kelvin sign (\xE2\x84\xAA) to 'k'. Such a match is detected but not replaced, because
    // its bytes differ from the find text. The lead bytes alone must not count, so "\xC5k\xE2s"
    // does not contain "ks".
    const std::vector<ReplaceCase> cases = {
        { "between accented words", "alpha", "ALFA", "città Alpha è alpha", "città Alpha è ALFA",
            true },
        { "other case only beside accents", "ALPHA", "x", "perché alpha", "perché alpha", true },
        { "not across a wide character", "ab", "x", "a\u00E0b", "a\u00E0b", false },
        { "the long s folds to s", "Sì", "x", "\u017F\u00EC", "\u017F\u00EC", true },
        { "an ASCII s among accents finds the long s", "os", "x", "è o\u017F", "è o\u017F", true },
        { "the Kelvin sign beside accents", "ok", "x", "\u00E0o\u212A", "\u00E0o\u212A", true },
        { "k and s only where they are", "ks", "x", "àk\u00C5s", "àk\u00C5s", false },
        { "lead bytes alone", "ks", "x", "\xC5k\xE2s", "\xC5k\xE2s", false },
        { "invalid bytes around an ASCII match", "ab", "x",
            "\xFF"
            "AB\xC5"
            "ab\xE2",
            "\xFF"
            "AB\xC5x\xE2",
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FindReplaceCore parted(c.find, c.replacement, Encoding::Utf8);
        FindReplaceCore whole(c.find, c.replacement, Encoding::Utf8);
        for (const LineResult &r : { runLine(parted, c.line), runWholeLine(whole, c.line) }) {
            EXPECT_EQ(r.out, c.expected);
            EXPECT_EQ(r.detected, c.detected);
        }
    }
}

TEST(FindReplaceCore, Utf8AsciiFindTextsAgreeWithFoldingEveryCharacter)
{
    std::mt19937 rng(17);
    // à, the long s, the Kelvin sign, and their lead bytes alone.
    const std::vector<std::string> pieces
        = { "a", "b", "s", "S", "k", "\u00E0", "\u017F", "\u212A", "\xC5", "\xE2" };
    const std::string finds[] = { "ab", "S", "as", "BA", "sk", "k" };
    for (int round = 0; round < 600; ++round) {
        const std::string &find = finds[round % std::size(finds)];
        // No piece starts with a continuation byte, so a lone \xC5 or \xE2 is never completed by
        // what follows it.
        const std::string line = test::randomPieces(rng, pieces, 12);
        SCOPED_TRACE(testing::PrintToString(find) + " in " + testing::PrintToString(line));
        FindReplaceCore whole(find, "#", Encoding::Utf8), parted(find, "#", Encoding::Utf8),
            oneCall(find, "#", Encoding::Utf8);
        const LineResult w = runLine(whole, line);
        const LineResult o = runWholeLine(oneCall, line);
        LineResult p;
        // Parts of at most five bytes can cut the two- and three-byte characters, so the core has
        // to join their bytes across calls.
        for (std::string_view part : test::randomParts(line, rng, 5))
            parted.feedLine(part, p.out);
        p.detected = parted.endLine(p.out);
        EXPECT_EQ(p.out, w.out);
        EXPECT_EQ(p.detected, w.detected);
        EXPECT_EQ(o.out, w.out);
        EXPECT_EQ(o.detected, w.detected);
        EXPECT_EQ(w.detected, foldedContains(line, find));
    }
}

} // namespace
} // namespace quendo
