// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The views' byte functions give what their plain loops give, wherever a line end, a byte
// beyond ASCII or the place where a run grows too long falls within or across the blocks.
#include "platform/qt/shown_bytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendo {
namespace {

// Texts around the 8-, 32- and 64-byte edges: one of the bytes at each place of a plain text,
// all of them, and every other one.
std::vector<std::string> edgeTexts(const std::vector<std::string> &pieces)
{
    std::vector<std::string> texts;
    for (std::size_t size : { 0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 95, 96, 97, 200 }) {
        std::string plain(size, 'a');
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<char>('a' + i % 26);
        texts.push_back(plain);
        for (const std::string &piece : pieces) {
            std::string all, everyOther;
            while (all.size() < size)
                all += piece;
            for (std::size_t i = 0; everyOther.size() < size; ++i)
                everyOther += i % 2 == 0 ? piece : std::string("b");
            texts.push_back(all);
            texts.push_back(everyOther);
            for (std::size_t i = 0; i < size; ++i)
                texts.push_back(plain.substr(0, i) + piece + plain.substr(i));
        }
    }
    return texts;
}

} // namespace

TEST(ShownBytes, TheCodePageGrowthGivesThePlainLoopsCount)
{
    // The edges of the three kinds of byte: ASCII, 0x80..0x9F and 0xA0 up.
    const std::vector<std::string> pieces
        = { "\x7F", "\x80", "\x9F", "\xA0", "\xFF", "\xE0\x80\x9F", "\x7F\xA0" };
    for (const std::string &text : edgeTexts(pieces)) {
        SCOPED_TRACE(testing::PrintToString(text));
        const std::size_t expected = codePageGrowthBoundPlain(text);
        ASSERT_EQ(codePageGrowthBound(text), expected);
        ASSERT_EQ(codePageGrowthBoundWords(text), expected);
    }
}

TEST(ShownBytes, TheDisplayBreaksGiveThePlainLoopsText)
{
    // Line ends of both kinds, and characters of two and three bytes whose continuation bytes
    // count for nothing, at every place; runs as long as the limit, one longer and more.
    std::vector<std::string> texts = edgeTexts({ "\r", "\n", "\r\n", "\xC3\xA0", "\xE2\x82\xAC" });
    for (std::size_t length : { 31, 32, 33, 40, 41, 63, 64, 65, 81, 130 }) {
        const std::string run(length, 'x');
        texts.push_back(run);
        texts.push_back(run + "\r" + run + "\n" + run);
        texts.push_back("\xC3\xA0" + run + "\xE2\x82\xAC\r\n" + run + "\xC3\xA0");
    }
    for (std::size_t longest : { 32, 33, 40, 64, 5000 }) {
        for (const std::string &text : texts) {
            for (std::size_t before : { std::size_t(0), std::size_t(1), longest - 1, longest }) {
                SCOPED_TRACE("longest " + std::to_string(longest) + ", run "
                    + std::to_string(before) + ", " + testing::PrintToString(text));
                std::size_t plainRun = before, run = before;
                std::string plainShown = "earlier", shown = "earlier";
                std::vector<std::size_t> plainBreaks = { 7 }, breaks = { 7 };
                const std::string_view expected
                    = breakLongRunsPlain(text, longest, plainRun, plainShown, plainBreaks);
                const std::string_view got = breakLongRuns(text, longest, run, shown, breaks);
                ASSERT_EQ(got, expected);
                // The text itself comes back where nothing is broken, not a copy of it.
                ASSERT_EQ(got.data() == text.data(), expected.data() == text.data());
                ASSERT_EQ(run, plainRun);
                ASSERT_EQ(breaks, plainBreaks);
            }
        }
    }
}

} // namespace quendo
