// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/job_output.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace quendo;
using quendo::testing::readFile;
using quendo::testing::TempDir;

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";

} // namespace

// The window's field may name another file between two writes: each write goes to the file
// named then, and the mark goes only into the first write, and only where that file was empty.
TEST(ReopeningAppendOutput, FollowsItsPathAndPutsTheMarkOnlyIntoTheFileItStarts)
{
    TempDir dir;
    const std::string first = dir.path("first.txt");
    const std::string kept = dir.write("kept.txt", "old\r\n");
    ReopeningAppendOutput out;
    out.setStart(kMark);
    out.setPath(first);
    ASSERT_TRUE(out.write("a\r\nb\r\n", { 3, 6 }));
    EXPECT_EQ(out.lastWritten(), 2u);
    out.setPath(kept);
    ASSERT_TRUE(out.write("c\r\n", { 3 }));
    out.setPath(first);
    ASSERT_TRUE(out.write("d\r\n", { 3 }));
    ASSERT_TRUE(out.finish());
    EXPECT_EQ(readFile(first), std::string(kMark) + "a\r\nb\r\nd\r\n");
    EXPECT_EQ(readFile(kept), "old\r\nc\r\n");
    JobOutcome outcome;
    out.describe(outcome);
    EXPECT_EQ(outcome.records, 4);
}

TEST(ReopeningAppendOutput, AFileWithContentGetsNoMarkAnEmptyOneDoes)
{
    TempDir dir;
    for (const std::string before : { "", "x\r\n" }) {
        const std::string path = dir.write("d.txt", before);
        ReopeningAppendOutput out;
        out.setStart(kMark);
        out.setPath(path);
        ASSERT_TRUE(out.write("a\r\n", { 3 }));
        EXPECT_EQ(readFile(path), before + (before.empty() ? std::string(kMark) : "") + "a\r\n");
    }
}

// A failed write names the line after the records that the run's files took.
TEST(ReopeningAppendOutput, AFailedWriteCountsTheRecordsWrittenBefore)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    ReopeningAppendOutput out;
    out.setPath(dir.path("d.txt"));
    ASSERT_TRUE(out.write("a\r\nb\r\n", { 3, 6 }));
    out.setPath("/dev/full");
    EXPECT_FALSE(out.write("c\r\n", { 3 }));
    EXPECT_EQ(out.failedPath(), "/dev/full");
    JobOutcome outcome;
    outcome.end = JobEnd::WriteFailed;
    out.describe(outcome);
    EXPECT_EQ(outcomeMessages(outcome, { "s.txt", out.failedPath() }),
        std::vector<std::string> { "Impossibile scrivere il file di destinazione «/dev/full» alla "
                                   "riga 3: spazio esaurito sul disco. Le righe precedenti sono "
                                   "state conservate." });
}

// Pieces of any size, above and below 64 KiB and a mebibyte, come out in order, with the mark
// first where the run begins with one.
TEST(ReplacingOutput, WritesEveryPieceInOrderWithTheMarkFirst)
{
    const struct
    {
        const char *name;
        std::vector<std::size_t> sizes;
        bool mark;
    } cases[] = {
        { "a large piece first, then smaller ones", { 70'000, 30'000, 1'100'000, 65'535 }, false },
        { "the mark before a large piece", { 65'536, 100 }, true },
        { "small pieces before a large one", { 100, 200, 70'000, 1'200'000 }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.write("d.txt", "earlier");
        ReplacingOutput out(nullptr);
        ASSERT_TRUE(out.open(path));
        if (c.mark)
            out.setStart(kMark);
        std::string expected(c.mark ? kMark : "");
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const std::string piece(c.sizes[i], char('a' + i));
            expected += piece;
            ASSERT_TRUE(out.write(piece, {}));
        }
        ASSERT_TRUE(out.finish());
        EXPECT_TRUE(readFile(path) == expected) << readFile(path).size() << " bytes";
    }
}
