// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// What the window reports done survives a power cut right after it: the window's logic runs in
// a process of its own on a small ext4, which is shut down without flushing its journal the
// moment the process ends, then mounted afresh.
#include "child.h"
#include "fault_env.h"
#include "loop_disk.h"

#include <gtest/gtest.h>

using namespace quendo::faults;

namespace {

TEST(WindowPowerCut, WhatIsReportedDoneIsOnTheDisk)
{
    TempDir dir;
    LoopDisk disk(dir);
    if (!disk.ready())
        GTEST_SKIP() << disk.why();
    struct Case
    {
        const char *operation;
        std::vector<std::string> answers;
    };
    // A replacing filter, a whole-text one and the two that append.
    const Case cases[] = { { "unix", {} }, { "fixlen", { "7" } }, { "number", {} },
        { "replace", { "riga", "RIGA" } } };
    const std::string earlier = "righe di prima\r\n";
    std::string source;
    for (int line = 1; line <= 2000; ++line)
        source += "riga " + std::to_string(line) + "\r\n";
    for (const Case &c : cases) {
        for (const bool existing : { true, false }) {
            const std::string name = std::string(c.operation) + (existing ? "-earlier" : "-new");
            SCOPED_TRACE(name);
            TempDir reference;
            for (const std::string &folder : { reference.path(), disk.path("") + name }) {
                std::filesystem::create_directories(folder);
                std::ofstream(folder + "/a.txt", std::ios::binary) << source;
                if (existing)
                    std::ofstream(folder + "/out.txt", std::ios::binary) << earlier;
            }
            const auto probe = [&](const std::string &folder) {
                ChildCall call;
                call.argv
                    = { WINDOW_PROBE_PATH, folder + "/a.txt", folder + "/out.txt", c.operation };
                call.argv.insert(call.argv.end(), c.answers.begin(), c.answers.end());
                return runChild(call);
            };
            const ChildResult expected = probe(reference.path());
            // A run that ends well tells no failure (its success is in the status bar).
            ASSERT_EQ(expected.out.find("Impossibile"), std::string::npos) << expected.out;
            ASSERT_NE(expected.out.find("after run: ok"), std::string::npos) << expected.out;
            disk.sync();

            const ChildResult run = probe(disk.path("") + name);
            ASSERT_NO_FATAL_FAILURE(disk.cutAndRemount());
            EXPECT_EQ(run.out, expected.out);
            EXPECT_EQ(readFile(disk.path(name + "/out.txt")), readFile(reference.path("out.txt")));
            EXPECT_EQ(entriesOf(disk.path(name)), entriesOf(reference.path()));
        }
    }
}

} // namespace
