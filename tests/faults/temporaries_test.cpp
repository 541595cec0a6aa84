// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A writer removes no file but the temporary it made itself, whatever the files beside the
// destination are called, and its temporary has no name while it is written.
#include "fault_env.h"
#include "textfiles/overwrite_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendo;
using namespace quendo::faults;

namespace {

// The pid of a process that has ended and been reaped.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(Temporaries, FilesNamedLikeThemAreNeverRemoved)
{
    TempDir dir;
    const std::string ended = std::to_string(endedProcess());
    // Named as the temporaries of earlier versions were, with a writer that has ended: a
    // user's own files that only look like temporaries.
    const std::vector<std::string> lookalikes = {
        ".a.txt.quendo-" + ended + "-Ab12Zz",
        ".a.txt.quendo-" + std::to_string(::getppid()) + "-Ab12Zz",
        ".a.txt.quendo-Ab12Zz",
        ".b.txt.quendo-" + ended + "-Ab12Zz",
    };
    dir.write("a.txt", "earlier\r\n");
    for (const std::string &name : lookalikes)
        dir.write(name, "partial");
    std::filesystem::create_symlink("a.txt", dir.path("link.txt"));
    const std::vector<std::string> before = entriesOf(dir.path());

    for (const std::string name : { "a.txt", "link.txt" }) {
        SCOPED_TRACE(name);
        OverwriteWriter writer;
        ASSERT_TRUE(writer.open(dir.path(name)));
        ASSERT_TRUE(writer.write("new\r\n"));
        EXPECT_EQ(entriesOf(dir.path()), before) << "nothing is named while it is written";
        writer.abort();
        EXPECT_EQ(entriesOf(dir.path()), before);
        ASSERT_TRUE(writer.open(dir.path(name)));
        ASSERT_TRUE(writer.write("new\r\n"));
        ASSERT_TRUE(writer.commit());
        EXPECT_EQ(entriesOf(dir.path()), before);
        EXPECT_EQ(readFile(dir.path("a.txt")), "new\r\n");
        for (const std::string &lookalike : lookalikes)
            EXPECT_EQ(readFile(dir.path(lookalike)), "partial") << lookalike;
    }
}

} // namespace
