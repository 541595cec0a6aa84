// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/line_numbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendo {
namespace {

// Checks that LineNumberingCore puts a number from 1 up, a colon and a tab before each line and CR
// LF after it. beginLine and endLine append to the caller's string, and the caller adds the line's
// text between them.
std::string numberLines(LineNumberingCore &core, const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines) {
        core.beginLine(out);
        out += line;
        core.endLine(out);
    }
    return out;
}

TEST(LineNumberingCore, NumbersEachLineFromOne)
{
    LineNumberingCore core;
    EXPECT_EQ(numberLines(core, { "a", "", "b" }), "1:\ta\r\n2:\t\r\n3:\tb\r\n");
    EXPECT_EQ(core.lines(), 3);
}

TEST(LineNumberingCore, NumbersAreNotPadded)
{
    LineNumberingCore core;
    numberLines(core, std::vector<std::string>(8, "x"));
    EXPECT_EQ(numberLines(core, { "i", "j" }), "9:\ti\r\n10:\tj\r\n");
    EXPECT_EQ(core.lines(), 10);
}

TEST(LineNumberingCore, NumbersCarryIntoEveryNewDigit)
{
    LineNumberingCore core;
    for (int n = 1; n <= 1000000; ++n) {
        std::string out;
        core.beginLine(out);
        // beginLine alone moves the number on, as endLine is never called here. Stopping at the
        // first wrong number avoids a flood of failures.
        if (out != std::to_string(n) + ":\t") {
            ADD_FAILURE() << "line " << n << " numbered " << out;
            return;
        }
    }
}

} // namespace
} // namespace quendo
