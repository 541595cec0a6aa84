// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "temp_dir.h"
#include "textfiles/same_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace quendo;
using quendo::testing::TempDir;

TEST(SameFile, RecognisesEverySpellingOfOneFile)
{
    TempDir dir;
    std::string src = dir.write("src.txt", "x");
    ::symlink(src.c_str(), dir.path("sym.txt").c_str());
    ::link(src.c_str(), dir.path("hard.txt").c_str());
    // The folder has to exist, since the system walks through "sub" before it takes the "..".
    std::filesystem::create_directory(dir.path("sub"));
    for (const std::string &other : { src, dir.path("./src.txt"), dir.path("sub/../src.txt"),
             dir.path("sym.txt"), dir.path("hard.txt") })
        EXPECT_TRUE(sameFile(src, other)) << other;
    // Same content as src.txt, to show that two files with equal bytes are still different files.
    dir.write("other.txt", "x");
    EXPECT_FALSE(sameFile(src, dir.path("other.txt")));
    EXPECT_FALSE(sameFile(src, dir.path("missing.txt")));
}

TEST(SameFile, AFileNotMadeYetIsKnownByItsFolderAndName)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path("real"));
    ::symlink("real", dir.path("link").c_str());
    ::symlink("real/target.txt", dir.path("dangling.txt").c_str());
    // A file that does not exist has no identity of its own, so its folder and last name stand in
    // for it. The folder is compared as itself, not as spelled: "real" and the link to it give the
    // same identity for new.txt.
    const auto missing = identityOf(dir.path("real/new.txt"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->name, "new.txt");
    EXPECT_EQ(identityOf(dir.path("link/new.txt")), missing);
    EXPECT_EQ(identityOf(dir.path("real/../link/./new.txt")), missing);
    EXPECT_NE(identityOf(dir.path("real/other.txt")), missing);
    EXPECT_EQ(identityOf(dir.path("dangling.txt")), identityOf(dir.path("real/target.txt")))
        << "a dangling link stands for what it names";
    // Without an existing folder there is nothing to tie the name to, so no identity is given.
    EXPECT_FALSE(identityOf(dir.path("no-folder/new.txt")));
    EXPECT_FALSE(sameFile(dir.path("real/new.txt"), dir.path("link/new.txt")))
        << "no existing file";
    // Once made, the file is known as itself.
    dir.write("real/new.txt", "x");
    EXPECT_EQ(identityOf(dir.path("link/new.txt")), identityOf(dir.path("real/new.txt")));
    // The name is filled only while the file is missing. An identity taken before the file was
    // made thus has the name "new.txt" and one taken afterwards an empty name, so take both at the
    // same stage when comparing.
    EXPECT_TRUE(identityOf(dir.path("real/new.txt"))->name.empty());
}

// Needs a file system that ignores case in folders marked so (tmpfs from Linux 6.13 on,
// with the kernel's Unicode tables), and root to mount it.
TEST(SameFile, AFolderThatIgnoresCaseMakesNamesOfOtherCaseMeet)
{
    TempDir dir;
    const std::string at = dir.path("cf");
    std::filesystem::create_directory(at);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "casefold") != 0)
        GTEST_SKIP() << "no tmpfs that ignores case here: " << std::strerror(errno);
    const std::string folder = at + "/d";
    // The mark is set while the folder is still empty, as Linux requires.
    std::filesystem::create_directory(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = FS_CASEFOLD_FL;
    // The outcome is kept rather than acted on at once: GTEST_SKIP leaves the test, and the
    // descriptor has to be closed and the file system unmounted first.
    const bool marked = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    if (marked) {
        EXPECT_EQ(identityOf(folder + "/Città_New.txt"), identityOf(folder + "/CITTÀ_new.TXT"));
        // Folding case makes à and À meet, but an accented letter and a plain one stay different
        // names.
        EXPECT_NE(identityOf(folder + "/Città_New.txt"), identityOf(folder + "/Citta_New.txt"));
    }
    ::umount2(at.c_str(), MNT_DETACH);
    if (!marked)
        GTEST_SKIP() << "a folder cannot be marked to ignore case here";
}

TEST(SameFile, TheDescriptorThatAPathNames)
{
    TempDir dir;
    ::symlink("/dev/stderr", dir.path("errors").c_str());
    ::symlink("/proc/self/fd", dir.path("fds").c_str());
    // This gives a descriptor beyond the standard three. Its file is also looked up by its own
    // path below, which must name no descriptor even though the file is open.
    const int fd = ::open(dir.write("open.txt", "x").c_str(), O_RDONLY | O_CLOEXEC);
    const std::string self = "/proc/" + std::to_string(::getpid());
    // A number is expected where the path leads to an entry in this process's own descriptor
    // folder, directly or through links. No value is expected for an ordinary file or device, a
    // trailing slash, a number that is not open, another process's folder or a path that does not
    // exist.
    const struct
    {
        std::string path;
        std::optional<int> fd;
    } cases[] = {
        { "/dev/stdout", 1 },
        { "/dev/stdin", 0 },
        { "/dev/fd/2", 2 },
        { "/proc/self/fd/" + std::to_string(fd), fd },
        { "/proc/thread-self/fd/1", 1 },
        { self + "/fd/1", 1 },
        { "/dev/../dev/./stdout", 1 },
        { dir.path("errors"), 2 },
        { dir.path("fds") + "/1", 1 },
        { dir.path("open.txt"), std::nullopt },
        { "/dev/null", std::nullopt },
        { "/dev/stdout/", std::nullopt },
        { "/proc/self/fd/" + std::to_string(fd + 1000), std::nullopt },
        { "/proc/1/fd/1", std::nullopt },
        { dir.path("missing/x"), std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(descriptorNamed(c.path), c.fd) << c.path;
    ::close(fd);
}

// The destinations of a call are looked up through one object that remembers each folder: it
// must give every path what a lookup of that path alone gives.
TEST(SameFile, ManyLookupsGiveWhatEachGivesAlone)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path("real"));
    std::filesystem::create_directory(dir.path("other"));
    ::symlink("real", dir.path("link").c_str());
    ::symlink("real/target.txt", dir.path("dangling.txt").c_str());
    ::symlink("other/there.txt", dir.path("to-there.txt").c_str());
    dir.write("other/there.txt", "x");
    dir.write("real/made.txt", "x");
    // Several paths share a folder, by its name or through a link, so later lookups can meet a
    // remembered one. The failing kinds are here too: a missing folder asked for twice, and a file
    // standing where a folder should be.
    const std::vector<std::string> paths = { dir.path("real/new.txt"), dir.path("link/new.txt"),
        dir.path("other/new.txt"), dir.path("real/made.txt"), dir.path("link/made.txt"),
        dir.path("dangling.txt"), dir.path("real/target.txt"), dir.path("to-there.txt"),
        dir.path("no-folder/new.txt"), dir.path("no-folder/other.txt"), dir.path("real/"),
        dir.path("real/made.txt/new.txt") };
    FolderLookups lookups;
    // The second round asks for the same paths once their folders have been met, so a remembered
    // answer must equal a fresh one, failures included.
    for (int round = 0; round < 2; ++round)
        for (const std::string &path : paths)
            EXPECT_EQ(lookups.identityOf(path), identityOf(path)) << path << ", round " << round;
    // The same last name in two folders must stay apart, which would fail if the folder were left
    // out of the identity.
    EXPECT_NE(lookups.identityOf(dir.path("real/new.txt")),
        lookups.identityOf(dir.path("other/new.txt")));
}
