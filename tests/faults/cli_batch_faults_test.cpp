// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A batch of sources (-j) under a small descriptor limit, and killed while it puts its files in
// place.
#include "cli_call.h"
#include "fault_env.h"

#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace quendo::faults;

namespace {

std::string sourceName(int i)
{
    return "s" + std::to_string(i) + ".txt";
}

std::string destinationName(int i)
{
    return "s" + std::to_string(i) + "_New.txt";
}

// Every file of the batch is done wherever one call per file is done under the same limit.
TEST(CliBatchFaults, SmallDescriptorLimitsDoEveryFileThatOneCallPerFileDoes)
{
    constexpr int kSources = 10;
    for (const CliOperation &op : cliOperations()) {
        for (const rlim_t limit : { 6, 7, 8, 9 }) {
            SCOPED_TRACE(std::string(op.name) + ", ulimit -n " + std::to_string(limit));
            TempDir single, batch;
            std::vector<std::string> args = op.args;
            args.insert(args.end(), { "-q", "-j", "4" });
            bool eachAlone = true;
            for (int i = 1; i <= kSources; ++i) {
                const std::string text = "alfa " + std::to_string(i) + ";a\nbeta\n";
                for (const TempDir *dir : { &single, &batch }) {
                    dir->write(sourceName(i), text);
                    if (i % 2 == 0) // an earlier destination, replaced or appended to
                        dir->write(destinationName(i), "prima\r\n");
                }
                std::vector<std::string> alone = op.args;
                alone.push_back(sourceName(i));
                ChildCall call = cliCall(alone, single.path());
                call.openFilesLimit = limit;
                eachAlone = eachAlone && runChild(call).status == 0;
                args.push_back(sourceName(i));
            }
            if (!eachAlone)
                continue; // the limit leaves no room for one file here
            ChildCall call = cliCall(args, batch.path());
            call.openFilesLimit = limit;
            const ChildResult r = runChild(call);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            for (int i = 1; i <= kSources; ++i)
                EXPECT_EQ(readFile(batch.path(destinationName(i))),
                    readFile(single.path(destinationName(i))))
                    << destinationName(i);
            EXPECT_EQ(entriesOf(batch.path()), entriesOf(single.path()));
        }
    }
}

// A new destination takes its name directly: a batch killed while it puts new files in place
// leaves each one complete or missing, and no named temporary.
TEST(CliBatchFaults, KilledWhilePlacingNewFilesLeavesNoTemporary)
{
    constexpr int kSources = 3000;
    const std::string text = "alfa\nbeta\ngamma\n";
    std::mt19937 random(7);
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TempDir dir;
        std::vector<std::string> args = { "unix", "-q" };
        for (int i = 1; i <= kSources; ++i) {
            dir.write(sourceName(i), text);
            args.push_back(sourceName(i));
        }
        // Killed once the first files have taken their place, a little later each time.
        const std::string first = dir.path(destinationName(1));
        const auto delay = std::chrono::microseconds(random() % 3000);
        std::optional<std::chrono::steady_clock::time_point> seen;
        ChildCall call = cliCall(args, dir.path());
        call.killWhen = [&](pid_t) {
            struct stat st
            {
            };
            if (!seen && ::stat(first.c_str(), &st) == 0)
                seen = std::chrono::steady_clock::now();
            return seen && std::chrono::steady_clock::now() - *seen >= delay;
        };
        const ChildResult r = runChild(call);
        EXPECT_TRUE(r.killed);
        std::size_t placed = 0;
        for (const std::string &name : entriesOf(dir.path())) {
            EXPECT_EQ(name.find(".quendo-"), std::string::npos) << name;
            if (name.find("_New.txt") != std::string::npos) {
                EXPECT_EQ(readFile(dir.path(name)), "alfa\r\nbeta\r\ngamma\r\n\r\n") << name;
                ++placed;
            }
        }
        EXPECT_GT(placed, 0u);
    }
}

} // namespace
