// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/judge_ranges.h"

#include "textfiles/source_encoding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quendo {
namespace {

constexpr std::size_t kPiece = 1 << 20;

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// What the ranges found together.
struct Findings
{
    std::atomic<bool> invalid { false }; // some range is not UTF-8
    std::atomic<bool> beyondAscii { false };
    std::atomic<bool> unread { false }; // a read failed
};

// Judges the bytes from the first ASCII byte at or after start (from start itself for the
// first range) to the first ASCII byte at or after end, or to the file's end (last).
void judgeRange(
    int fd, std::uint64_t start, std::uint64_t end, bool first, bool last, Findings &found)
{
    const std::unique_ptr<char[]> buffer(new char[kPiece]);
    EncodingJudge judge;
    // A whole character beyond ASCII first: the judge then says UTF-8 exactly while the
    // bytes are valid, whatever else they hold.
    judge.feed("\xC3\xA0");
    bool begun = first, ended = false;
    for (std::uint64_t at = start; !ended && !found.invalid.load(std::memory_order_relaxed);) {
        const ssize_t n = ::pread(fd, buffer.get(), kPiece, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            found.unread = true;
            return;
        }
        if (n == 0)
            break;
        std::string_view piece(buffer.get(), std::size_t(n));
        const std::uint64_t pieceStart = at;
        at += std::uint64_t(n);
        std::size_t from = 0; // where this range's bytes begin in piece
        if (!begun) {
            const auto ascii = std::find_if(piece.begin(), piece.end(), isAscii);
            if (ascii == piece.end())
                continue;
            from = std::size_t(ascii - piece.begin()) + 1;
            begun = true;
        }
        if (!last && at > end) {
            const std::size_t endIn
                = std::max<std::size_t>(from, end > pieceStart ? std::size_t(end - pieceStart) : 0);
            const auto ascii
                = std::find_if(piece.begin() + std::ptrdiff_t(endIn), piece.end(), isAscii);
            if (ascii != piece.end()) {
                piece = piece.substr(0, std::size_t(ascii - piece.begin()) + 1);
                ended = true;
            }
        }
        piece.remove_prefix(std::min(from, piece.size()));
        judge.feed(piece);
        if (!found.beyondAscii.load(std::memory_order_relaxed)
            && !std::all_of(piece.begin(), piece.end(), isAscii))
            found.beyondAscii = true;
    }
    if (judge.decided() || judge.decision(true) != Encoding::Utf8)
        found.invalid = true;
}

} // namespace

std::optional<Encoding> judgeInRanges(const std::string &path, unsigned threads)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    char mark[3] = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const bool bom = ::pread(fd, mark, sizeof mark, 0) == ssize_t(sizeof mark)
        && std::string_view(mark, sizeof mark) == kUtf8Bom;
    const auto size = std::uint64_t(st.st_size);
    threads = std::max(threads, 1U);
    Findings found;
    std::vector<std::thread> running;
    for (unsigned r = 1; r < threads; ++r) {
        try {
            running.emplace_back([&, r] {
                judgeRange(fd, size * r / threads, size * (r + 1) / threads, false,
                    r + 1 == threads, found);
            });
        } catch (const std::system_error &) {
            found.unread = true;
            break;
        }
    }
    if (!found.unread)
        judgeRange(fd, 0, size / threads, true, threads == 1, found);
    for (std::thread &t : running)
        t.join();
    ::close(fd);
    if (found.unread)
        return std::nullopt;
    return !found.invalid && (found.beyondAscii || bom) ? Encoding::Utf8 : Encoding::Windows1252;
}

} // namespace quendo
