// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/unix_to_windows.h"

#include "chunks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quendo {
namespace {

// Feeds text to UnixToWindowsCore and compares what it appends with what each LF turned into CR LF
// should give. Fixed cases check the bytes and the step count; random texts then go through two
// cores, one fed whole and one in parts, which must agree on both.
struct UnixCase
{
    const char *name;
    std::string in;
    std::string expected;
};

TEST(UnixToWindowsCore, ConvertsLineFeedsAndCopiesEverythingElse)
{
    // A CR before an LF gets no special treatment, so CR LF grows to CR CR LF, and no line end is
    // added after the text. The explicit lengths 4 and 5 keep the literals from ending at their
    // NUL.
    const std::vector<UnixCase> cases = {
        { "empty source", "", "" },
        { "two lines", "a\nb", "a\r\nb" },
        { "final line feed", "a\n", "a\r\n" },
        { "windows line ends gain a CR", "a\r\nb\r\n", "a\r\r\nb\r\r\n" },
        { "lone CR is copied", "a\rb", "a\rb" },
        { "no line feed", "abc\t\xE0", "abc\t\xE0" },
        { "only line feeds", "\n\n\n", "\r\n\r\n\r\n" },
        { "NUL bytes pass", std::string("a\0\nb", 4), std::string("a\0\r\nb", 5) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UnixToWindowsCore core;
        std::string out;
        core.feed(c.in, out);
        EXPECT_EQ(out, c.expected);
        // Steps count bytes read, not written: "a\nb" takes 3 steps and gives 4 bytes.
        EXPECT_EQ(core.steps(), static_cast<std::int64_t>(c.in.size()));
    }
}

TEST(UnixToWindowsCore, AppendsAfterExistingOutput)
{
    UnixToWindowsCore core;
    std::string out = "kept";
    core.feed("\n", out);
    EXPECT_EQ(out, "kept\r\n");
}

TEST(UnixToWindowsCore, PartsGiveTheSameResultAsTheWhole)
{
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937 rng(1);
    for (int round = 0; round < 300; ++round) {
        const std::string in = test::randomText(rng, "ab\r\n", 60);
        SCOPED_TRACE(in);
        UnixToWindowsCore whole, parted;
        std::string wholeOut, partedOut;
        whole.feed(in, wholeOut);
        for (std::string_view part : test::randomParts(in, rng))
            parted.feed(part, partedOut);
        EXPECT_EQ(partedOut, wholeOut);
        EXPECT_EQ(parted.steps(), whole.steps());
    }
}

} // namespace
} // namespace quendo
