// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The destination proposed for a source lies in the source's folder, and the window and the
// command line propose the same file: the window for the full path that its dialog gives, the
// command line for the path as typed in whatever folder it is run from.
#include "run_cli.h"
#include "window_fixture.h"

#include <filesystem>

using namespace quendo;
using namespace quendo::testing;

namespace {

class ProposedDestination : public WindowTest
{
};

TEST_F(ProposedDestination, LiesInTheSourcesFolderAndIsTheSameInBothPrograms)
{
    struct Case
    {
        std::string cwd; // where the command line runs, below the test's folder
        std::string typed; // the source as typed there
        std::string source; // the same file below the test's folder
        std::string destination; // what both programs write, below the test's folder
    };
    const Case cases[] = {
        { "", "doc/ab", "doc/ab", "doc/_New.ab" },
        { "", "doc/abc", "doc/abc", "doc/_New.abc" },
        { "", "x/b", "x/b", "x/_New.b" },
        { "", "doc/abcd", "doc/abcd", "doc/_New.bcd" },
        { "", "doc/a.txt", "doc/a.txt", "doc/a_New.txt" },
        { "d", "abc", "d/abc", "d/_New.abc" },
        { "d", "./ab", "d/ab", "d/_New.ab" },
        { "d", "../doc/ab", "doc/ab", "doc/_New.ab" },
        { "d", "nota.md", "d/nota.md", "d/not_New..md" },
    };
    for (const char *folder : { "doc", "x", "d" })
        std::filesystem::create_directory(dir.path(folder));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cwd + ": " + c.typed);
        const std::vector<std::string> before = [&] {
            std::vector<std::string> names;
            for (const auto &e : std::filesystem::recursive_directory_iterator(dir.path()))
                names.push_back(e.path().string());
            std::sort(names.begin(), names.end());
            return names;
        }();
        dir.write(c.source, "uno\ndue");

        CliCall call;
        call.cwd = c.cwd.empty() ? dir.path() : dir.path(c.cwd);
        call.args = { "unix", c.typed };
        const CliResult r = runCli(call);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.path(c.destination)), "uno\r\ndue\r\n");
        std::filesystem::remove(dir.path(c.destination));

        load("uno\ndue", c.source);
        EXPECT_EQ(destination(), dir.path(c.destination));
        run(Operation::Unix);
        EXPECT_EQ(readFile(dir.path(c.destination)), "uno\r\ndue\r\n");
        std::filesystem::remove(dir.path(c.destination));
        std::filesystem::remove(dir.path(c.source));

        std::vector<std::string> after;
        for (const auto &e : std::filesystem::recursive_directory_iterator(dir.path()))
            after.push_back(e.path().string());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "nothing is written outside the source's folder";
    }
}

} // namespace
