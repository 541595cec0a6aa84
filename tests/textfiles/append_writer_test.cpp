// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_size_limit.h"
#include "temp_dir.h"
#include "textfiles/append_writer.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace quendo;
using quendo::testing::FileSizeLimit;
using quendo::testing::readFile;
using quendo::testing::TempDir;

TEST(Append, AddsRecordsAfterThePresentContent)
{
    TempDir dir;
    std::string path = dir.write("d.txt", "old\r\n");
    std::size_t written = 0;
    FileError error;
    ASSERT_TRUE(appendRecords(path, "a\r\nb\r\n", { 3, 6 }, written, error));
    EXPECT_EQ(written, 2u);
    ASSERT_TRUE(appendRecords(dir.path("new.txt"), "c\r\n", { 3 }, written, error));
    EXPECT_EQ(readFile(path), "old\r\na\r\nb\r\n");
    EXPECT_EQ(readFile(dir.path("new.txt")), "c\r\n");
}

TEST(Append, AFailureKeepsTheWholeRecordsBeforeIt)
{
    TempDir dir;
    std::string path = dir.write("d.txt", "old\r\n"); // 5 bytes
    std::size_t written = 0;
    FileError error;
    {
        // Room for "old\r\n", "one\r\n" and half of "two\r\n".
        FileSizeLimit limit(12);
        EXPECT_FALSE(appendRecords(path, "one\r\ntwo\r\nthree\r\n", { 5, 10, 17 }, written, error));
    }
    EXPECT_EQ(error.error, EFBIG);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(readFile(path), "old\r\none\r\n");

    EXPECT_FALSE(appendRecords(dir.path("missing/d.txt"), "x\r\n", { 3 }, written, error));
    EXPECT_EQ(error.error, ENOENT);
    EXPECT_EQ(written, 0u);
}

TEST(Append, LargePiecesKeepEveryByteOrTheWholeRecordsBeforeAFailure)
{
    // 1,500 records of 1,000 bytes in one piece larger than the writer's buffer, then the end
    // of a record that the piece began.
    std::string records;
    std::vector<std::size_t> ends;
    for (int i = 0; i < 1500; ++i) {
        records += std::string(998, char('a' + i % 26)) + "\r\n";
        ends.push_back(records.size());
    }
    const std::string begun = "begun", rest = " and ended\r\n";
    struct Case
    {
        rlim_t limit; // the largest the file may grow; 0 for none
        std::string kept;
        std::size_t records;
    };
    const Case cases[] = {
        { 0, "old\r\n" + records + begun + rest, 1501 },
        { 1'200'004, "old\r\n" + records.substr(0, 1'199'000), 1199 },
        { 1'500'010, "old\r\n" + records, 1500 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        TempDir dir;
        const std::string path = dir.write("d.txt", "old\r\n");
        AppendWriter writer;
        bool ok = false;
        {
            std::optional<FileSizeLimit> limit;
            if (c.limit != 0)
                limit.emplace(c.limit);
            ok = writer.open(path) && writer.writeRecords(records + begun, ends)
                && writer.writeRecords(rest, { rest.size() }) && writer.close();
        }
        EXPECT_EQ(ok, c.limit == 0);
        EXPECT_EQ(writer.recordsWritten(), std::int64_t(c.records));
        EXPECT_TRUE(readFile(path) == c.kept) << readFile(path).size() << " bytes";
    }
}

TEST(Append, ARunOfManyMegabytesIsSyncedWholeOrCutToItsWholeRecords)
{
    // 24,000 records of 1,000 bytes, handed over in pieces of 1,500 records: the device's
    // write-back is started several times while the run goes on.
    std::string records;
    for (int i = 0; i < 24000; ++i)
        records += std::to_string(100000 + i) + std::string(992, char('a' + i % 26)) + "\r\n";
    struct Case
    {
        rlim_t limit; // the largest the file may grow; 0 for none
        std::size_t records;
    };
    const Case cases[] = {
        { 0, 24000 },
        { 20'000'504, 20000 },
        { 9'000'005, 9000 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        TempDir dir;
        const std::string path = dir.write("d.txt", "old\r\n");
        AppendWriter writer;
        bool ok = writer.open(path);
        {
            std::optional<FileSizeLimit> limit;
            if (c.limit != 0)
                limit.emplace(c.limit);
            for (std::size_t at = 0; ok && at < records.size(); at += 1'500'000) {
                std::vector<std::size_t> ends;
                for (std::size_t end = 1000; end <= 1'500'000; end += 1000)
                    ends.push_back(end);
                ok = writer.writeRecords(std::string_view(records).substr(at, 1'500'000), ends);
            }
            ok = writer.closeSynced() && ok;
        }
        EXPECT_EQ(ok, c.limit == 0);
        EXPECT_EQ(writer.recordsWritten(), std::int64_t(c.records));
        EXPECT_TRUE(readFile(path) == "old\r\n" + records.substr(0, c.records * 1000))
            << readFile(path).size() << " bytes";
    }
}
