// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The line reader against the plain line rule: through a file, and through a socket that
// hands the bytes over in small records, so that a CR and its LF can arrive apart.
#include "fuzz_support.h"
#include "textfiles/source_channel.h"

#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quendo;
using namespace quendo::fuzz;

namespace {

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        expect(n > 0, "writing the input failed");
        bytes.remove_prefix(std::size_t(n));
    }
}

void expectLines(const std::vector<std::string_view> &expected,
    const std::vector<std::string> &actual, const char *how)
{
    if (expected.size() != actual.size()) {
        std::fprintf(stderr, "%s: %zu lines, expected %zu\n", how, actual.size(), expected.size());
        fail("line count differs from the line rule");
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i]) {
            std::fprintf(stderr, "%s: line %zu\n", how, i + 1);
            failDiff("line differs from the line rule", expected[i], actual[i]);
        }
}

// Whole lines; the bytes consumed beyond each line must be its end, so that lines and ends
// joined give back the input.
std::vector<std::string> readWholeLines(SourceChannel &channel, std::string_view input)
{
    std::vector<std::string> lines;
    std::string joined, line;
    while (!channel.atEnd()) {
        const std::size_t before = channel.offset();
        channel.readLine(line);
        const std::size_t consumed = channel.offset() - before;
        expect(consumed >= line.size() && consumed - line.size() <= 2,
            "readLine consumed more than the line and its end");
        const std::string_view end = std::string_view("\r\n").substr(0, consumed - line.size());
        expect(!end.empty() || channel.atEnd(), "a line without an end before the last");
        joined += line;
        joined += end;
        lines.push_back(line);
    }
    expectEqual("lines joined with their ends", input, joined);
    expect(!channel.failed(), "the channel reports a read error");
    return lines;
}

std::vector<std::string> readInParts(SourceChannel &channel, std::size_t maxBytes)
{
    std::vector<std::string> lines;
    while (!channel.atEnd()) {
        std::string line;
        for (;;) {
            const std::size_t before = line.size();
            const bool ended = channel.readLinePart(line, maxBytes);
            expect(line.size() - before <= maxBytes, "readLinePart took more than maxBytes");
            if (ended || channel.atEnd())
                break;
            expect(line.size() - before == maxBytes, "readLinePart stopped short mid-line");
        }
        lines.push_back(line);
    }
    expect(!channel.failed(), "the channel reports a read error");
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t maxBytes = 1 + data[0] % 8;
    PartSizes sizes(data[1]);
    const std::string_view input(reinterpret_cast<const char *>(data) + 2, size - 2);
    const std::vector<std::string_view> expected = reference::linesOf(input);

    // One channel for every read, as the program reuses its own: close() must leave nothing of
    // the previous source behind (and the 1 MiB buffer is then allocated only once).
    static SourceChannel channel;
    const int memfd = ::memfd_create("line_reader", MFD_CLOEXEC);
    expect(memfd >= 0, "memfd_create failed");
    writeAll(memfd, input);
    expect(channel.open("/proc/self/fd/" + std::to_string(memfd)), "open failed");
    expect(channel.sizeHint() == input.size(), "sizeHint is not the file's size");
    expectLines(expected, readWholeLines(channel, input), "readLine");

    // buffered() and consume() in small steps must hand out every byte once, in order.
    expect(::lseek(memfd, 0, SEEK_SET) == 0, "lseek failed");
    channel.attach(memfd, "memfd");
    std::string seen;
    for (std::string_view view = channel.buffered(); !view.empty(); view = channel.buffered()) {
        const std::size_t n = sizes.size(view.size());
        seen.append(view.substr(0, n));
        channel.consume(n);
        expect(channel.offset() == seen.size(), "offset() is not the bytes consumed");
    }
    expectEqual("bytes through buffered()", input, seen);
    channel.close();
    ::close(memfd);

    int pair[2];
    expect(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) == 0, "socketpair failed");
    std::vector<std::size_t> records;
    for (std::size_t left = input.size(); left > 0;) {
        records.push_back(sizes.size(left));
        left -= records.back();
    }
    // An empty record ends the source: read() gives it as 0 after every record before it. After a
    // close() instead, a read blocked on the other end can return 0 with the last record queued.
    std::thread writer([&] {
        std::size_t at = 0;
        for (std::size_t n : records) {
            writeAll(pair[1], input.substr(at, n));
            at += n;
        }
        expect(::send(pair[1], "", 0, 0) == 0, "writing the end failed");
    });
    channel.attach(pair[0], "socket");
    expectLines(expected, readInParts(channel, maxBytes), "readLinePart");
    channel.close();
    writer.join();
    ::close(pair[1]);
    ::close(pair[0]);
    return 0;
}
