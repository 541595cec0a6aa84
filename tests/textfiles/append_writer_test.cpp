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

// Appends stream to what path holds, in the pieces that begin at 0 and at each of cuts, each
// with the ends of its records (ends: those of the stream), under a limit of the file's size
// (0: none); whether every write and the close succeeded.
bool appendInPieces(AppendWriter &writer, const std::string &path, std::string_view stream,
    const std::vector<std::size_t> &ends, std::vector<std::size_t> cuts, rlim_t sizeLimit)
{
    std::optional<FileSizeLimit> limit;
    if (sizeLimit != 0)
        limit.emplace(sizeLimit);
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(stream.size());
    bool ok = writer.open(path);
    for (std::size_t p = 0; ok && p + 1 < cuts.size(); ++p) {
        std::vector<std::size_t> inPiece;
        for (const std::size_t end : ends)
            if (end > cuts[p] && end <= cuts[p + 1])
                inPiece.push_back(end - cuts[p]);
        ok = writer.writeRecords(stream.substr(cuts[p], cuts[p + 1] - cuts[p]), inPiece);
    }
    return writer.close() && ok;
}

TEST(Append, PiecesSmallerThanTheBufferKeepTheWholeRecordsBeforeAFailure)
{
    // 2,000 records of 100 bytes and the beginning of one more, cut into pieces above and below
    // 64 KiB, whole or ending within a record.
    std::string stream;
    std::vector<std::size_t> ends;
    for (int i = 0; i < 2000; ++i) {
        stream += std::string(98, char('a' + i % 26)) + "\r\n";
        ends.push_back(stream.size());
    }
    stream += "begun";
    struct Case
    {
        const char *name;
        std::vector<std::size_t> cuts; // where each piece after the first begins
        rlim_t limit; // the largest the file may grow; 0 for none
        std::size_t records; // the whole records kept
    };
    const Case cases[] = {
        { "all of it", { 70'000, 100'000 }, 0, 2000 },
        { "within a large first piece", { 70'000, 100'000 }, 5 + 35'050, 350 },
        { "within what waits behind a small piece", { 70'000, 100'000 }, 5 + 150'050, 1500 },
        { "within a first piece under 64 KiB", { 65'500 }, 5 + 35'050, 350 },
        { "within the record a large piece began", { 80'003 }, 5 + 80'002, 800 },
        { "the record a large piece began, ended", { 80'003 }, 0, 2000 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.write("d.txt", "old\r\n");
        AppendWriter writer;
        EXPECT_EQ(appendInPieces(writer, path, stream, ends, c.cuts, c.limit), c.limit == 0);
        EXPECT_EQ(writer.recordsWritten(), std::int64_t(c.records));
        const std::string kept = c.limit == 0 ? stream : stream.substr(0, c.records * 100);
        EXPECT_TRUE(readFile(path) == "old\r\n" + kept) << readFile(path).size() << " bytes";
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
