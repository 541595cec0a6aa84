// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli with file names that hold control characters: what reaches the terminal shows
// them as escapes, so that a name can neither drive the terminal nor forge a message line.
#include "cli_call.h"
#include "fault_env.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace quendo::faults;

namespace {

TEST(CliNames, ControlCharactersInNamesReachTheTerminalAsEscapes)
{
    TempDir dir;
    const std::string forged = "x\nquendo-cli: falso.txt";
    const std::string titled = "t\x1b]0;titolo\x07.txt";
    dir.write(forged, "alfa\n");
    ChildCall call = cliCall({ "replace", "-f", "a", "-r", "b", forged, titled }, dir.path());
    const ChildResult r = runChild(call);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
        "x\\nquendo-cli: falso.txt: Linee analizzate: 1\n"
            + cannotOpenLine("t\\x1B]0;titolo\\x07.txt", "il file o la cartella non esiste"));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "one line per message";
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(readFile(dir.path("x\nquendo-cli: falso_New.txt")), "blfb\n\r\n");
}

} // namespace
