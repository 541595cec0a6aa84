// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The block paths of the cores give the plain loops' bytes, wherever a line end falls within
// or across the blocks and whatever the lengths left over after the last whole block.
#include "operations/find_replace.h"
#include "operations/fixed_length.h"
#include "operations/line_numbering.h"
#include "operations/output_room.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {
namespace {

using CopyPath = char *(*)(const char *, const char *, char, char *, std::int64_t &);

struct Copied
{
    std::string bytes;
    std::int64_t met = 0;
};

Copied copyBy(CopyPath path, const std::string &text, char c)
{
    // Filled beforehand, so that a path that writes its own room short shows it.
    std::string room(2 * text.size() + 16, '#');
    Copied result;
    char *end = path(text.data(), text.data() + text.size(), c, room.data(), result.met);
    result.bytes.assign(room.data(), end);
    return result;
}

// Sources around the 8-, 16-, 32- and 64-byte edges: one c at each place, c at every place,
// none, c at every other place and in pairs.
std::vector<std::string> edgeSources(char c)
{
    std::vector<std::string> sources;
    for (std::size_t size : { 0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 97, 200 }) {
        std::string plain(size, 'a');
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<char>('a' + i % 26);
        sources.push_back(plain);
        sources.push_back(std::string(size, c));
        std::string everyOther = plain, pairs = plain;
        for (std::size_t i = 0; i < size; ++i) {
            if (i % 2 == 0)
                everyOther[i] = c;
            if (i % 5 < 2)
                pairs[i] = c;
        }
        sources.push_back(everyOther);
        sources.push_back(pairs);
        for (std::size_t i = 0; i < size; ++i) {
            std::string one = plain;
            one[i] = c;
            sources.push_back(one);
        }
    }
    return sources;
}

// The whole-lines path of one core against the plain loop of another made alike, on text: the
// same bytes after what out held, the same record ends, the same place left and line count.
template<class Core> void expectWholeLinesAgree(Core &plain, Core &blocks, std::string_view text)
{
    std::string expected = "before", got = "before";
    std::vector<std::size_t> expectedEnds, ends;
    const std::size_t plainTaken = plain.wholeLinesPlain(text, expected, expectedEnds);
    ASSERT_EQ(blocks.wholeLines(text, got, ends), plainTaken);
    ASSERT_EQ(got, expected);
    ASSERT_EQ(ends, expectedEnds);
    ASSERT_EQ(blocks.lines(), plain.lines());
}

} // namespace

TEST(BlockPaths, TheLineEndCopyGivesThePlainLoopsBytes)
{
    std::vector<std::pair<const char *, CopyPath>> paths = { { "dispatched", copyWithLineEnds } };
#ifdef __SSE2__
    paths.emplace_back("SSE2", copyWithLineEndsSse2);
    if (hasAvx2())
        paths.emplace_back("AVX2", copyWithLineEndsAvx2);
#endif
    // An LF, a terminator, and a byte beyond ASCII (signed compares would miss it).
    for (char c : { '\n', ';', '\xE9' }) {
        for (const std::string &text : edgeSources(c)) {
            const Copied expected = copyBy(copyWithLineEndsPlain, text, c);
            for (const auto &[name, path] : paths) {
                SCOPED_TRACE(std::string(name) + ", " + std::to_string(text.size()) + " bytes");
                const Copied got = copyBy(path, text, c);
                ASSERT_EQ(got.bytes, expected.bytes);
                ASSERT_EQ(got.met, expected.met);
            }
        }
    }
}

TEST(BlockPaths, TheFixedGroupsGiveThePlainLoopsBytes)
{
    using GroupPath = char *(*)(const char *, const char *, std::int64_t, std::int64_t &, char *);
    std::vector<std::pair<const char *, GroupPath>> paths = { { "SSE2", fixedGroupsSse2 } };
    if (hasAvx2())
        paths.emplace_back("AVX2", fixedGroupsAvx2);
    const auto run
        = [](GroupPath path, const std::string &text, std::int64_t n, std::int64_t &steps) {
              std::string room(text.size() + 2 * (text.size() / std::size_t(n - 1) + 1) + 32, '#');
              char *end = path(text.data(), text.data() + text.size(), n, steps, room.data());
              return std::string(room.data(), end);
          };
    // Groups shorter than, as long as and longer than one and two blocks, begun at the start
    // of a group, within one and at its last byte.
    for (std::int64_t n : { 2, 3, 10, 32, 33, 34, 64, 65, 66, 100 }) {
        for (const std::string &text : edgeSources('\r')) {
            for (std::int64_t start : { std::int64_t(0), std::int64_t(1), n / 2, n - 1, n + 1 }) {
                std::int64_t plainSteps = start;
                const std::string expected = run(fixedGroupsPlain, text, n, plainSteps);
                for (const auto &[name, path] : paths) {
                    SCOPED_TRACE(std::string(name) + ", n " + std::to_string(n) + ", "
                        + std::to_string(text.size()) + " bytes from step "
                        + std::to_string(start));
                    std::int64_t steps = start;
                    ASSERT_EQ(run(path, text, n, steps), expected);
                    ASSERT_EQ(steps, plainSteps);
                }
            }
        }
    }
}

TEST(BlockPaths, NumberingWholeLinesGivesThePlainLoopsRecords)
{
    std::vector<std::string> sources = edgeSources('\r');
    for (const std::string &lf : edgeSources('\n'))
        sources.push_back(lf);
    // CR LF line ends across the block edges, and lines longer than a block.
    std::string crlf;
    for (std::size_t length = 0; length < 80; ++length)
        crlf += std::string(length, 'x') + "\r\n";
    sources.push_back(crlf);
    for (const std::string &text : sources) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes");
        LineNumberingCore plain, blocks;
        expectWholeLinesAgree(plain, blocks, text);
    }
}

TEST(BlockPaths, FindAndReplaceWholeLinesGivesThePlainLoopsRecords)
{
    // Matches at the start, the end and across the blocks' edges, matches of other case only,
    // windows that span a line end, and in UTF-8 the wider characters that fold to k and s.
    std::string text;
    for (std::size_t pad = 0; pad < 70; ++pad) {
        const std::string before(pad, 'x');
        text += before + "alpha\r\n" + "ALPHA" + before + "\r" + before + "alp\r\nha\r\n" + "al"
            + before + "pha" + "\xC5\xBFk\xE2\x84\xAA" + before + "\n\r";
    }
    struct Case
    {
        const char *find, *replacement;
        Encoding encoding;
    };
    const Case cases[] = {
        { "alpha", "ALFA", Encoding::Windows1252 },
        { "alpha", "a much longer replacement", Encoding::Windows1252 },
        { "ha", "", Encoding::Windows1252 },
        { "alpha", "ALFA", Encoding::Utf8 },
        { "sk", "-", Encoding::Utf8 },
        { "x\r", "y", Encoding::Windows1252 },
    };
    for (const Case &c : cases) {
        for (std::size_t size : { std::size_t(0), std::size_t(40), std::size_t(97), text.size() }) {
            SCOPED_TRACE(std::string(c.find) + ", " + std::to_string(size) + " bytes");
            const std::string_view part = std::string_view(text).substr(0, size);
            FindReplaceCore plain(c.find, c.replacement, c.encoding);
            FindReplaceCore blocks(c.find, c.replacement, c.encoding);
            expectWholeLinesAgree(plain, blocks, part);
            ASSERT_EQ(blocks.matches(), plain.matches());
        }
    }
}

TEST(BlockPaths, FindAndReplaceBeyondAsciiGivesThePlainLoopsRecords)
{
    // UTF-8 find texts beyond ASCII: each character that folds to the find text's first one
    // (À and à; Σ, σ and ς; ẞ and ß; the Kelvin sign and k) at the start, the end and across the
    // blocks' edges, a character cut short by the line end, stray bytes, and lines that only a
    // folded match detects.
    std::string text;
    for (std::size_t pad = 0; pad < 70; ++pad) {
        const std::string before(pad, 'x');
        text += before + "\xC3\xA0" + "\r\n" + "\xC3\x80" + "nCora " + before + "\r" + before
            + "citt\xC3\xA0\xC3\r\n" + "\xCE\xA3\xCF\x83\xCF\x82" + before + "\xE1\xBA\x9E"
            + "\xC3\x9F\r" + "\xA0\xC3" + before + "\xE2\x84\xAA\xC3\xA0\n\r" + "Citt\xC3\x80"
            + before + "\xC3";
    }
    struct Case
    {
        const char *find, *replacement;
    };
    const Case cases[] = {
        { "\xC3\xA0", "A" }, // à
        { "\xC3\x80", "" }, // À
        { "\xC3\xA0nc", "a much longer replacement" },
        { "citt\xC3\xA0", "-" },
        { "\xCF\x83", "s" }, // σ
        { "\xC3\x9F", "ss" }, // ß
        { "\xE2\x84\xAA\xC3\xA0", "k" }, // the Kelvin sign, then à
        { "\xC3\xA0\r", "y" },
    };
    for (const Case &c : cases) {
        for (std::size_t size : { std::size_t(0), std::size_t(40), std::size_t(97), text.size() }) {
            SCOPED_TRACE(std::string(c.find) + ", " + std::to_string(size) + " bytes");
            const std::string_view part = std::string_view(text).substr(0, size);
            FindReplaceCore plain(c.find, c.replacement, Encoding::Utf8);
            FindReplaceCore blocks(c.find, c.replacement, Encoding::Utf8);
            expectWholeLinesAgree(plain, blocks, part);
            ASSERT_EQ(blocks.matches(), plain.matches());
        }
    }
}

} // namespace quendo
