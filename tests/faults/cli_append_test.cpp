// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli appending to a destination that another program appends to as well, on a disk
// that fills: a failure cuts only what this run wrote of its last line.
#include "cli_call.h"
#include "fault_env.h"
#include "reference.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quendo::faults;
using quendo::reference::firstRecords;
using quendo::reference::numberRecord;

namespace {

const std::string kEarlier = "earlier\r\n";
const std::string kOther = "riga di un altro programma\r\n";

// Lines "riga N alfa" with CR LF, from first on, until count bytes.
std::string lines(int first, std::size_t count)
{
    std::string text;
    char line[64];
    for (int i = first; text.size() < count; ++i)
        text.append(line, std::size_t(std::snprintf(line, sizeof line, "riga %07d alfa\r\n", i)));
    return text;
}

void appendTo(const std::string &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

std::uintmax_t sizeOf(const std::string &path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// Numbers the lines that the test sends through a FIFO into destination, on a small disk. The
// test sends first, waits until the run has written part of it, appends the other program's
// line, then sends second, which does not fit.
ChildResult numberThroughFifo(const TempDir &dir, const std::string &destination,
    const std::string &first, const std::string &second)
{
    const std::string fifo = dir.path("origine");
    ::mkfifo(fifo.c_str(), 0600);
    // Open for writing before the run starts, which reads a FIFO without a writer as empty;
    // never blocking, so that a run that ends early cannot hold the test.
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    std::atomic<bool> runEnded = false;
    std::thread feeder([&] {
        const auto send = [&](const std::string &bytes) {
            for (std::size_t at = 0; at < bytes.size() && !runEnded;) {
                pollfd p { fd, POLLOUT, 0 };
                if (::poll(&p, 1, 10) <= 0)
                    continue;
                const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
                if (n > 0)
                    at += std::size_t(n);
            }
        };
        send(first);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sizeOf(destination) <= kEarlier.size() && !runEnded
            && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        appendTo(destination, kOther);
        send(second);
        ::close(fd);
    });
    ChildCall call = cliCall({ "number", fifo, "-o", destination });
    call.timeout = std::chrono::seconds(30);
    const ChildResult r = runChild(call);
    runEnded = true;
    feeder.join();
    return r;
}

TEST(CliAppend, AFailureCutsOnlyWhatThisRunWroteOfItsLastLine)
{
    TempDir dir;
    SmallDisk disk(dir.path("disco"), std::size_t(3) << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const std::string destination = dir.write("disco/out.txt", kEarlier);
    // Past the first MiB, which the run reads before it starts, and enough for its first
    // write, which comes at about 1 MiB of records.
    const std::string first = lines(1, std::size_t(1200) << 10);
    const std::string second
        = lines(int(std::count(first.begin(), first.end(), '\r')) + 1, std::size_t(3) << 20);
    const std::string all = first + second;

    const ChildResult r = numberThroughFifo(dir, destination, first, second);
    EXPECT_EQ(r.status, 2);
    const long long line = failingLine(r.err);
    EXPECT_EQ(r.err, cannotAppendLine(destination, line, "spazio esaurito sul disco"));
    const std::string records = firstRecords(all, line - 1, numberRecord);
    const std::string now = readFile(destination);
    const std::size_t other = now.find(kOther);
    ASSERT_NE(other, std::string::npos) << "the other program's line is kept";
    EXPECT_TRUE(now
        == kEarlier + records.substr(0, other - kEarlier.size()) + kOther
            + records.substr(other - kEarlier.size()))
        << "the earlier content, whole records and the other line, nothing of line " << line;
}

TEST(CliAppend, APartOfALineThatCannotBeToldApartIsLeftAndSaidSo)
{
    TempDir dir;
    SmallDisk disk(dir.path("disco"), std::size_t(3) << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const std::string destination = dir.write("disco/out.txt", kEarlier);
    // One line longer than any buffer, begun before the other program's line and ended after.
    const std::string first(std::size_t(3) << 19, 'x');
    const std::string second = std::string(std::size_t(2) << 20, 'y') + "\r\n";

    const ChildResult r = numberThroughFifo(dir, destination, first, second);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
        "quendo-cli: Impossibile scrivere il file di destinazione " + quoted(destination)
            + " alla riga 1: spazio esaurito sul disco. Le righe precedenti sono state "
              "conservate, ma nel file resta una parte della riga 1, perché un altro programma "
              "vi ha scritto nel frattempo.\n");
    const std::string now = readFile(destination);
    EXPECT_TRUE(now.starts_with(kEarlier + "1:\t"));
    const std::size_t other = now.find(kOther);
    ASSERT_NE(other, std::string::npos) << "the other program's line is kept";
    EXPECT_EQ(now.find_first_not_of('x', kEarlier.size() + 3), other);
    EXPECT_EQ(now.find_first_not_of("xy", other + kOther.size()), std::string::npos);
}

} // namespace
