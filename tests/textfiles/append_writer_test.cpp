#include "file_size_limit.h"
#include "temp_dir.h"
#include "textfiles/append_writer.h"

#include <gtest/gtest.h>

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
