// The temporaries that killed writers left beside a destination are removed by the next
// writer of that destination, and nothing else is.
#include "fault_env.h"
#include "textfiles/overwrite_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendo;
using namespace quendo::faults;

namespace {

// The pid of a process that has ended and been reaped.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(StaleTemporaries, OnlyThoseOfEndedWritersOfTheSameDestinationAreRemoved)
{
    TempDir dir;
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getppid());
    const std::string stale = ".a.txt.quendo-" + ended + "-Ab12Zz";
    const std::vector<std::string> kept = {
        ".a.txt.quendo-" + running + "-Ab12Zz", // its writer still runs
        ".b.txt.quendo-" + ended + "-Ab12Zz", // another destination
        ".xa.txt.quendo-" + ended + "-Ab12Zz", "a.txt.quendo-" + ended + "-Ab12Zz",
        ".a.txt.quendo-" + ended + "-Ab12Z", ".a.txt.quendo-" + ended + "-Ab12Zzz",
        ".a.txt.quendo-" + ended + "-Ab1.Zz", ".a.txt.quendo-" + ended + "-Ab12Zz.bak",
        ".a.txt.quendo-0" + ended + "-Ab12Zz", ".a.txt.quendo--" + ended + "-Ab12Zz",
        ".a.txt.quendo-Ab12Zz", // no writer named
        ".a.txt.quendo-" + ended + "-Locked", // its writer is in a process this one cannot see
    };
    dir.write("a.txt", "earlier\r\n");
    dir.write(stale, "partial");
    for (const std::string &name : kept)
        dir.write(name, "partial");
    std::filesystem::create_directory(dir.path(".a.txt.quendo-" + ended + "-Folder"));
    std::filesystem::create_symlink("a.txt", dir.path(".a.txt.quendo-" + ended + "-Link12"));
    const int locked = ::open(dir.path(kept.back()).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    std::vector<std::string> expected = entriesOf(dir.path());
    std::erase(expected, stale);
    OverwriteWriter writer;
    ASSERT_TRUE(writer.open(dir.path("a.txt")));
    std::vector<std::string> now = entriesOf(dir.path());
    const std::string own = ".a.txt.quendo-" + std::to_string(::getpid()) + "-";
    const auto ownTemporary = std::find_if(now.begin(), now.end(), [&](const std::string &name) {
        return name.starts_with(own) && name.size() == own.size() + 6;
    });
    ASSERT_NE(ownTemporary, now.end()) << "the temporary is named after its writer";
    now.erase(ownTemporary);
    EXPECT_EQ(now, expected);
    writer.abort();
    ::close(locked);

    // A writer through a symbolic link clears the temporaries of the file it points at; the
    // one whose lock was let go is stale now too.
    dir.write(stale, "partial");
    std::filesystem::create_symlink("a.txt", dir.path("link.txt"));
    ASSERT_TRUE(writer.open(dir.path("link.txt")));
    writer.abort();
    std::erase(expected, kept.back());
    expected.push_back("link.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(dir.path()), expected);
}

} // namespace
