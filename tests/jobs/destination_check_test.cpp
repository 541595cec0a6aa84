// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/destination_check.h"
#include "temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quendo {
namespace {

// Checks which destinations a job may write to while its source is open. Each path goes to
// destinationIsNotSource together with the source's path and the open channel, and the refusal
// that comes back is compared with the expected one. The channel must be opened first, since a
// path counts as the source when it carries the source's name or leads to the file being read.
TEST(DestinationCheck, RefusesAnEmptyNameADescriptorAndTheSourceByAnyName)
{
    testing::TempDir dir;
    const std::string source = dir.write("a.txt", "uno\r\n");
    std::filesystem::create_symlink("a.txt", dir.path("link.txt"));
    // A hard link resolves to no other path, so comparing resolved names would miss it.
    std::filesystem::create_hard_link(source, dir.path("hard.txt"));
    dir.write("b.txt", "due\r\n");
    SourceChannel src;
    ASSERT_TRUE(src.open(source));
    struct Case
    {
        std::string destination;
        DestinationRefusal refusal;
        // Stays -1 unless the path names a descriptor: "/dev/fd/2" gives 2.
        int descriptor;
    };
    const Case cases[] = {
        { "", DestinationRefusal::NotGiven, -1 },
        { "/dev/stdout", DestinationRefusal::Descriptor, STDOUT_FILENO },
        { "/dev/fd/2", DestinationRefusal::Descriptor, STDERR_FILENO },
        { source, DestinationRefusal::Source, -1 },
        { dir.path("./a.txt"), DestinationRefusal::Source, -1 },
        { dir.path("link.txt"), DestinationRefusal::Source, -1 },
        { dir.path("hard.txt"), DestinationRefusal::Source, -1 },
        { dir.path("b.txt"), DestinationRefusal::None, -1 },
        { dir.path("missing.txt"), DestinationRefusal::None, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.destination);
        const DestinationCheck check = destinationIsNotSource(c.destination, source, src);
        EXPECT_EQ(check.refusal, c.refusal);
        EXPECT_EQ(check.descriptor, c.descriptor);
    }
}

TEST(DestinationCheck, ASourceReplacedSinceItWasOpenedIsRefusedByBothNames)
{
    testing::TempDir dir;
    const std::string source = dir.write("a.txt", "uno\r\n");
    SourceChannel src;
    ASSERT_TRUE(src.open(source));
    // The file being read moves away and another takes its name.
    std::filesystem::rename(source, dir.path("moved.txt"));
    dir.write("a.txt", "nuovo\r\n");
    // The source's path now leads to another file, so only the open channel ties moved.txt to the
    // source.
    EXPECT_EQ(destinationIsNotSource(dir.path("moved.txt"), source, src).refusal,
        DestinationRefusal::Source);
    EXPECT_EQ(destinationIsNotSource(source, source, src).refusal, DestinationRefusal::Source);
}

} // namespace
} // namespace quendo
