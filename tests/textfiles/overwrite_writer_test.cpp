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
    // The earlier content is longer than the 5 bytes of "new\r\n", so any part of it left behind
    // would be seen.
    std::string path = dir.write("d.txt", "a much longer earlier content\r\n");
    FileError error;
    ASSERT_TRUE(writeRecordOverwrite(path, "new", error));
    EXPECT_EQ(readFile(path), "new\r\n");
    // The record gets its CR LF even when it is empty, and a destination that does not exist is
    // created.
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
    // Putting a new file in place of the old one could lose the mode or replace the link itself,
    // so both are checked after writing through the link.
    ASSERT_TRUE(writeRecordOverwrite(link, "new", error));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(target), "new\r\n");
    struct stat st
    {
    };
    ::stat(target.c_str(), &st);
    // The mask drops the file type bits, leaving the permissions to compare.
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
    // Writes to /dev/full fail with ENOSPC, which gives a full disk without filling one.
    EXPECT_FALSE(writeRecordOverwrite("/dev/full", "x", error));
    EXPECT_EQ(error.error, ENOSPC);

    std::string earlier = dir.write("d.txt", "earlier\r\n");
    {
        FileSizeLimit limit(64);
        // With its CR LF the record is 1002 bytes, far over the limit of 64.
        EXPECT_FALSE(writeRecordOverwrite(earlier, std::string(1000, 'x'), error));
    }
    EXPECT_EQ(error.error, EFBIG);
    EXPECT_EQ(readFile(earlier), "earlier\r\n");
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "the temporary file is removed";
}

namespace {

// Listing the folder may itself hold a descriptor open, which is then counted too. That is the
// same at each call, so compare counts with each other and do not read them as exact numbers.
std::size_t openDescriptors()
{
    return entriesIn("/proc/self/fd");
}

} // namespace

// The writers of a batch share the folder of their destinations while one of them holds it;
// a link is still followed into its own folder, and a missing folder is still named.
TEST(Overwrite, WritersThatShareAFolderEachWriteTheirOwnFile)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path("other"));
    const std::string earlier = dir.write("b.txt", "earlier\r\n");
    const std::string target = dir.write("other/target.txt", "old");
    // The link's target is relative, so it is resolved from the folder that holds the link, not
    // from the current one.
    ASSERT_EQ(::symlink("other/target.txt", dir.path("link.txt").c_str()), 0);
    const std::size_t openBefore = openDescriptors();
    // Declared outside the block because the writers are given its address: it has to outlive
    // them.
    SharedFolders folders;
    {
        OverwriteWriter a, b, c;
        ASSERT_TRUE(a.open(dir.path("a.txt"), FifoOpen::WaitForReader, &folders));
        ASSERT_TRUE(b.open(earlier, FifoOpen::WaitForReader, &folders));
        ASSERT_TRUE(c.open(dir.path("link.txt"), FifoOpen::WaitForReader, &folders));
        // Without sharing there would be six: a folder and a file for each writer.
        EXPECT_EQ(openDescriptors(), openBefore + 5)
            << "one folder for a and b, c's own, three files";
        // Unlike writeRecordOverwrite, write adds no line end, so the files below hold single
        // letters.
        ASSERT_TRUE(a.write("A") && b.write("B") && c.write("C"));
        ASSERT_TRUE(a.commit());
        ASSERT_TRUE(b.commit()) << "the folder stays open for b once a is done";
        ASSERT_TRUE(c.commit());
    }
    EXPECT_EQ(openDescriptors(), openBefore) << "the shared folder is closed with its last writer";
    EXPECT_EQ(readFile(dir.path("a.txt")), "A");
    EXPECT_EQ(readFile(earlier), "B");
    EXPECT_EQ(readFile(target), "C");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.txt")));
    // The four are a.txt, b.txt, link.txt and the folder "other".
    EXPECT_EQ(entriesIn(dir.path()), 4u) << "no temporary is left";

    // The same SharedFolders is used again after its earlier writers are gone. The error must
    // carry the path as the caller gave it, not just the folder that is missing.
    OverwriteWriter missing;
    EXPECT_FALSE(missing.open(dir.path("no/such/d.txt"), FifoOpen::WaitForReader, &folders));
    EXPECT_EQ(missing.error().error, ENOENT);
    EXPECT_EQ(missing.error().path, dir.path("no/such/d.txt"));
}
