// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Each core against the plain rewrite of its rule, on sources long enough for the block-wise
// paths: whole, in random parts, and (line-wise) a whole line at once.
#include "chunks.h"
#include "operations/find_replace.h"
#include "operations/fixed_length.h"
#include "operations/line_numbering.h"
#include "operations/terminator_to_line_end.h"
#include "operations/unix_to_windows.h"
#include "reference.h"

#include <gtest/gtest.h>

namespace quendo {
namespace {

template<class Core> std::string wholeText(Core core, std::string_view source)
{
    std::string out;
    core.feed(source, out);
    core.finish(out);
    return out.append("\r\n");
}

template<class Core> std::string inParts(Core core, std::string_view source, std::mt19937 &rng)
{
    std::string out;
    for (std::string_view part : test::randomParts(source, rng, 40))
        core.feed(part, out);
    core.finish(out);
    return out.append("\r\n");
}

TEST(AgainstReference, WholeTextCores)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) {
        const std::string source = test::randomText(rng, "ab;\r\n\xFF", 400);
        SCOPED_TRACE(::testing::PrintToString(source));
        ASSERT_EQ(wholeText(UnixToWindowsCore(), source), reference::unixToWindows(source));
        ASSERT_EQ(inParts(UnixToWindowsCore(), source, rng), reference::unixToWindows(source));
        ASSERT_EQ(wholeText(TerminatorToLineEndCore(';'), source),
            reference::terminatorToLineEnd(source, ';'));
        ASSERT_EQ(inParts(TerminatorToLineEndCore(';'), source, rng),
            reference::terminatorToLineEnd(source, ';'));
        for (int n : { 2, 3, 10, 17, 18, 40 }) {
            ASSERT_EQ(wholeText(FixedLengthCore(n), source), reference::fixedLength(source, n))
                << n;
            ASSERT_EQ(inParts(FixedLengthCore(n), source, rng), reference::fixedLength(source, n))
                << n;
        }
    }
}

TEST(AgainstReference, FindAndReplaceLineByLine)
{
    // Letters with a case pair, bytes without one, a byte whose pair is outside ASCII (ÿ, Ÿ),
    // and a find text longer than the in-place search takes.
    const std::string finds[] = { "a", "ab", "aba", "aA", "b;", ";;", "\xFF",
        std::string("a\xFF") + "b", "ALPHA", std::string(40, 'a'), "" };
    std::mt19937 rng(11);
    for (const std::string &find : finds) {
        SCOPED_TRACE(find);
        FindReplaceCore whole(find, "<>"), parts(find, "<>");
        std::int64_t found = 0;
        for (int i = 0; i < 3000; ++i) {
            const std::string line = test::randomText(rng, "aAbB;\xFF\x9F", 120);
            SCOPED_TRACE(line);
            std::string a, b;
            whole.wholeLine(line, a);
            parts.beginLine(b);
            for (std::string_view part : test::randomParts(line, rng, 40))
                parts.feedLine(part, b);
            parts.endLine(b);
            const std::string expected = reference::replacedLine(line, find, "<>");
            ASSERT_EQ(a, expected);
            ASSERT_EQ(b, expected);
            found += reference::found(line, find) ? 1 : 0;
            ASSERT_EQ(whole.matches(), found);
            ASSERT_EQ(parts.matches(), found);
        }
    }
}

TEST(AgainstReference, LineNumberingWholeLines)
{
    LineNumberingCore core;
    std::mt19937 rng(3);
    for (std::int64_t number = 1; number <= 2000; ++number) {
        const std::string line = test::randomText(rng, "ab\n", 30);
        std::string out;
        core.wholeLine(line, out);
        ASSERT_EQ(out, reference::numberedLine(number, line));
    }
}

} // namespace
} // namespace quendo
