// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_size_limit.h"
#include "temp_dir.h"
#include "textfiles/overwrite_writer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quendo;
using quendo::testing::entriesIn;
using quendo::testing::FileSizeLimit;
using quendo::testing::readFile;
using quendo::testing::TempDir;

TEST(Overwrite, ReplacesTheWholeFileWithOneRecord)
{
    TempDir dir;
    std::string path = dir.write("d.txt", "a much longer earlier content\r\n");
    FileError error;
    ASSERT_TRUE(writeRecordOverwrite(path, "new", error));
    EXPECT_EQ(readFile(path), "new\r\n");
    ASSERT_TRUE(writeRecordOverwrite(dir.path("created.txt"), "", error));
    EXPECT_EQ(readFile(dir.path("created.txt")), "\r\n");
    EXPECT_EQ(entriesIn(dir.path()), 2u) << "no temporary file is left beside the destination";
}

TEST(Overwrite, KeepsPermissionsAndWritesThroughASymbolicLink)
{
    TempDir dir;
    std::string target = dir.write("target.txt", "old");
    ::chmod(target.c_str(), 0640);
    std::string link = dir.path("link.txt");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    FileError error;
    ASSERT_TRUE(writeRecordOverwrite(link, "new", error));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(target), "new\r\n");
    struct stat st
    {
    };
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Overwrite, AFailureLeavesTheEarlierFileAsItWas)
{
    TempDir dir;
    FileError error;
    EXPECT_FALSE(writeRecordOverwrite(dir.path("no/such/folder/d.txt"), "x", error));
    EXPECT_EQ(error.error, ENOENT);
    EXPECT_FALSE(writeRecordOverwrite(dir.path(), "x", error));
    EXPECT_EQ(error.error, EISDIR);
    EXPECT_FALSE(writeRecordOverwrite("/dev/full", "x", error));
    EXPECT_EQ(error.error, ENOSPC);

    std::string earlier = dir.write("d.txt", "earlier\r\n");
    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(writeRecordOverwrite(earlier, std::string(1000, 'x'), error));
    }
    EXPECT_EQ(error.error, EFBIG);
    EXPECT_EQ(readFile(earlier), "earlier\r\n");
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "the temporary file is removed";
}
