// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// What a run reports done survives a power cut right after it. The cut is made as file-system
// crash tests make it: ext4 on a loop device, shut down without flushing its journal the moment
// the program ends, then mounted afresh.
#include "cli_call.h"
#include "fault_env.h"
#include "loop_disk.h"

#include <gtest/gtest.h>

using namespace quendo::faults;

namespace {

// Lines that every operation rewrites, with the find text of the replace case.
std::string sourceText(int i)
{
    std::string text;
    for (int line = 1; line <= 40; ++line)
        text += "riga " + std::to_string(line) + " di a" + std::to_string(i) + ";x\r\n";
    return text;
}

const std::string kEarlier = "righe di prima\r\n";

class PowerCut : public ::testing::TestWithParam<CliOperation>
{
};

TEST_P(PowerCut, WhatIsReportedDoneIsOnTheDisk)
{
    TempDir dir;
    LoopDisk disk(dir);
    if (!disk.ready())
        GTEST_SKIP() << disk.why();
    const CliOperation &op = GetParam();
    // An earlier destination, replaced or appended to; none, made by the run. One source, and
    // a batch of five worked on at once.
    for (const bool earlier : { true, false }) {
        for (const int sources : { 1, 5 }) {
            const std::string folder
                = std::string(earlier ? "earlier" : "new") + "-" + std::to_string(sources);
            SCOPED_TRACE(folder);
            // What the same run gives on the test's own disk, as the destinations must hold.
            TempDir reference;
            std::filesystem::create_directory(disk.path(folder));
            std::vector<std::string> args = op.args;
            if (sources > 1)
                args.insert(args.end(), { "-q", "-j", "4" });
            for (int i = 1; i <= sources; ++i) {
                const std::string name = "a" + std::to_string(i) + ".txt";
                reference.write(name, sourceText(i));
                std::ofstream(disk.path(folder + "/" + name), std::ios::binary) << sourceText(i);
                if (earlier) {
                    reference.write("a" + std::to_string(i) + "_New.txt", kEarlier);
                    std::ofstream(
                        disk.path(folder + "/a" + std::to_string(i) + "_New.txt"), std::ios::binary)
                        << kEarlier;
                }
                args.push_back(name);
            }
            const ChildResult expected = runChild(cliCall(args, reference.path()));
            ASSERT_EQ(expected.status, 0) << expected.err;
            disk.sync();

            const ChildResult run = runChild(cliCall(args, disk.path(folder)));
            ASSERT_NO_FATAL_FAILURE(disk.cutAndRemount());
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, expected.err);
            for (int i = 1; i <= sources; ++i) {
                const std::string name = "a" + std::to_string(i) + "_New.txt";
                const std::string wanted = readFile(reference.path(name));
                ASSERT_NE(wanted, earlier ? kEarlier : "") << "the run wrote " << name;
                EXPECT_EQ(readFile(disk.path(folder + "/" + name)), wanted) << name;
            }
            EXPECT_EQ(entriesOf(disk.path(folder)), entriesOf(reference.path()))
                << "no temporary is left";
        }
    }
}

// A source of 9 MiB runs on several threads and starts its destination's write-back as it
// goes: what is reported done is still all on the disk.
TEST_P(PowerCut, ALargeSourceRunOnSeveralThreadsIsOnTheDisk)
{
    TempDir dir;
    LoopDisk disk(dir);
    if (!disk.ready())
        GTEST_SKIP() << disk.why();
    std::string text;
    for (int line = 1; text.size() < (9 << 20); ++line)
        text += "riga " + std::to_string(line) + " di a;x\r\n";
    for (const bool earlier : { true, false }) {
        SCOPED_TRACE(earlier ? "earlier" : "new");
        const std::string folder = earlier ? "earlier" : "new";
        TempDir reference;
        std::filesystem::create_directory(disk.path(folder));
        reference.write("a.txt", text);
        std::ofstream(disk.path(folder + "/a.txt"), std::ios::binary) << text;
        if (earlier) {
            reference.write("a_New.txt", kEarlier);
            std::ofstream(disk.path(folder + "/a_New.txt"), std::ios::binary) << kEarlier;
        }
        std::vector<std::string> args = GetParam().args;
        args.push_back("a.txt");
        const ChildResult expected = runChild(cliCall(args, reference.path()));
        ASSERT_EQ(expected.status, 0) << expected.err;
        disk.sync();

        const ChildResult run = runChild(cliCall(args, disk.path(folder)));
        ASSERT_NO_FATAL_FAILURE(disk.cutAndRemount());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string wanted = readFile(reference.path("a_New.txt"));
        ASSERT_GT(wanted.size(), text.size() / 2);
        EXPECT_TRUE(readFile(disk.path(folder + "/a_New.txt")) == wanted);
        EXPECT_EQ(entriesOf(disk.path(folder)), entriesOf(reference.path()))
            << "no temporary is left";
        std::filesystem::remove_all(disk.path(folder)); // room for the next case
    }
}

std::string operationName(const ::testing::TestParamInfo<CliOperation> &info)
{
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum((unsigned char)c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriteMode, PowerCut, ::testing::ValuesIn(cliOperations()), operationName);

} // namespace
