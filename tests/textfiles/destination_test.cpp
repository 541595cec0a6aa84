/*
 * Checks on real files how CR LF records replace or extend a destination, and when two paths count
 * as one file. The write tests look at the returned result, the code left in FileError and then
 * the bytes on disk, since a failed write must leave either the earlier content or whole records.
 * Failures come from impossible paths, a full device, or a size cap that holds for the whole
 * process and is therefore confined to an inner block.
 */
#include "temp_dir.h"
#include "textfiles/destination.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quendo;
using quendo::testing::entriesIn;
using quendo::testing::fileExists;
using quendo::testing::readFile;
using quendo::testing::TempDir;

namespace {

// Caps the size of any file this process writes, with the signal that would kill it ignored.
class FileSizeLimit
{
public:
    // With SIGXFSZ ignored, a write past the cap fails with EFBIG instead of ending the process,
    // so the signal is dealt with before the limit drops.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered; the hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so the signal's default action never meets the
        // lowered cap.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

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

// Renaming a new file over the link would turn the link into a plain file and leave the target
// old; the mode 0640 shows whether the target's own permissions survive.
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
    // Every write to /dev/full fails with ENOSPC, which gives a full disk without filling one.
    EXPECT_FALSE(writeRecordOverwrite("/dev/full", "x", error));
    EXPECT_EQ(error.error, ENOSPC);

    std::string earlier = dir.write("d.txt", "earlier\r\n");
    {
        // The 9 bytes already there fit under 64, the 1,000 of the new record do not, so the
        // failure comes while writing.
        FileSizeLimit limit(64);
        EXPECT_FALSE(writeRecordOverwrite(earlier, std::string(1000, 'x'), error));
    }
    EXPECT_EQ(error.error, EFBIG);
    EXPECT_EQ(readFile(earlier), "earlier\r\n");
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "the temporary file is removed";
}

TEST(Append, AddsRecordsAfterThePresentContent)
{
    TempDir dir;
    std::string path = dir.write("d.txt", "old\r\n");
    std::size_t written = 0;
    FileError error;
    // The numbers are the offsets just past each record within the text: "a\r\n" ends at 3,
    // "b\r\n" at 6.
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
    // Two bytes of "two\r\n" fit under the cap, yet the file must end at byte 10, after the last
    // whole record.
    EXPECT_EQ(readFile(path), "old\r\none\r\n");

    EXPECT_FALSE(appendRecords(dir.path("missing/d.txt"), "x\r\n", { 3 }, written, error));
    EXPECT_EQ(error.error, ENOENT);
    // The count is set anew on failure too: it was 1 from the call before.
    EXPECT_EQ(written, 0u);
}

TEST(SameFile, RecognisesEverySpellingOfOneFile)
{
    TempDir dir;
    std::string src = dir.write("src.txt", "x");
    ::symlink(src.c_str(), dir.path("sym.txt").c_str());
    ::link(src.c_str(), dir.path("hard.txt").c_str());
    std::filesystem::create_directory(dir.path("sub"));
    // The hard link is a separate name that no path clean-up would match, so the answer has to
    // come from the file itself.
    for (const std::string &other : { src, dir.path("./src.txt"), dir.path("sub/../src.txt"),
             dir.path("sym.txt"), dir.path("hard.txt") })
        EXPECT_TRUE(sameFile(src, other)) << other;
    // Same content as the source, so equal bytes alone must not make two files one.
    dir.write("other.txt", "x");
    EXPECT_FALSE(sameFile(src, dir.path("other.txt")));
    EXPECT_FALSE(sameFile(src, dir.path("missing.txt")));
}
