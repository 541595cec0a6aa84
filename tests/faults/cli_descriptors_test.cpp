// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli started with its standard input or output closed: no file it opens takes their
// place, and a closed stream named as source or destination is refused.
#include "cli_call.h"
#include "fault_env.h"

#include <gtest/gtest.h>

using namespace quendo::faults;

namespace {

const std::string kEarlier = "earlier\r\n";

TEST(CliDescriptors, ClosedStandardStreamsAreNeitherReadNorReplacedByFiles)
{
    struct Case
    {
        const char *what;
        bool stdinClosed;
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string out; // out.txt afterwards
    };
    const std::string closedReason = "il file non è aperto per questa operazione";
    const Case cases[] = {
        { "closed input as source", true, { "unix", "-", "-o", "out.txt" }, 2,
            cannotOpenLine("ingresso standard", closedReason), kEarlier },
        { "closed input, appending", true, { "number", "-", "-o", "out.txt" }, 2,
            cannotOpenLine("ingresso standard", closedReason), kEarlier },
        { "closed input, a file as source", true, { "unix", "a.txt", "-o", "out.txt" }, 0, "",
            "alfa\r\n\r\n" },
        { "closed output as destination", false, { "unix", "a.txt", "-o", "-" }, 2,
            "quendo-cli: Impossibile scrivere sull'uscita standard: " + closedReason + ".\n",
            kEarlier },
        { "closed output, a file as destination", false, { "unix", "a.txt", "-o", "out.txt" }, 0,
            "", "alfa\r\n\r\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("a.txt", "alfa\n");
        dir.write("out.txt", kEarlier);
        ChildCall call = cliCall(c.args, dir.path());
        if (c.stdinClosed)
            call.stdinPath.clear();
        else
            call.stdoutClosed = true;
        call.timeout = std::chrono::seconds(10);
        const ChildResult r = runChild(call);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readFile(dir.path("out.txt")), c.out);
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "a.txt", "out.txt" }));
    }
}

} // namespace
