// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the fuzz targets share: the reference rewrite of the rules (tests/support), parts of
// sizes drawn from the input, and a failure report that shows where two byte strings part.
#include "operations/output_room.h"
#include "reference.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quendo::fuzz {

// A small generator seeded from the input, so that a saved input replays the same parts.
class PartSizes
{
public:
    explicit PartSizes(std::uint64_t seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 1)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A size from 1 to left, mostly tiny, sometimes all that is left.
    std::size_t size(std::size_t left)
    {
        const std::uint64_t r = next();
        std::size_t n = 1;
        switch (r % 8) {
        case 0:
        case 1:
        case 2:
            break;
        case 7:
            n = left;
            break;
        default:
            n = 1 + (r >> 8) % 16;
            break;
        }
        return std::min(n, left);
    }

private:
    std::uint64_t m_state;
};

// Calls feed with consecutive parts of text, empty parts among them, since a reader may hand
// over an empty buffer.
template<class Feed> void forEachPart(std::string_view text, PartSizes &sizes, Feed &&feed)
{
    while (!text.empty()) {
        if (sizes.next() % 8 == 0)
            feed(std::string_view());
        const std::size_t n = sizes.size(text.size());
        feed(text.substr(0, n));
        text.remove_prefix(n);
    }
}

inline void printEscaped(const char *label, std::string_view s)
{
    std::fprintf(stderr, "  %s (%zu bytes): \"", label, s.size());
    for (unsigned char c : s.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fprintf(stderr, s.size() > 200 ? "\"...\n" : "\"\n");
}

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "PROPERTY FAILED: %s\n", what);
    __builtin_trap();
}

[[noreturn]] inline void failDiff(
    const char *what, std::string_view expected, std::string_view actual)
{
    const auto diff = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const std::size_t at = std::size_t(diff.first - expected.begin());
    std::fprintf(stderr, "PROPERTY FAILED: %s; first difference at byte %zu\n", what, at);
    const std::size_t from = at > 16 ? at - 16 : 0;
    std::fprintf(stderr, "  from byte %zu:\n", from);
    printEscaped("expected", expected.substr(std::min(from, expected.size())));
    printEscaped("actual  ", actual.substr(std::min(from, actual.size())));
    __builtin_trap();
}

inline void expectEqual(const char *what, std::string_view expected, std::string_view actual)
{
    if (expected != actual)
        failDiff(what, expected, actual);
}

inline void expect(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

// Each block path of the line-end copy against the plain loop, on the whole text and on each
// part, so that what is left after the last whole block is tried at every length too.
inline void expectLineEndPathsAgree(std::string_view text, char c, PartSizes &sizes)
{
    using Path = char *(*)(const char *, const char *, char, char *, std::int64_t &);
    const auto run = [&](Path path, std::string_view in, std::int64_t &met) {
        std::string room(2 * in.size() + 16, '#');
        char *end = path(in.data(), in.data() + in.size(), c, room.data(), met);
        room.resize(std::size_t(end - room.data()));
        return room;
    };
    const auto check = [&](std::string_view in) {
        std::int64_t plainMet = 0;
        const std::string plain = run(copyWithLineEndsPlain, in, plainMet);
        const auto agrees = [&](Path path, const char *what) {
            std::int64_t met = 0;
            expectEqual(what, plain, run(path, in, met));
            expect(met == plainMet, "a block path counts other line ends than the plain loop");
        };
        agrees(copyWithLineEnds, "the dispatched line-end copy against the plain loop");
#ifdef __SSE2__
        agrees(copyWithLineEndsSse2, "the SSE2 line-end copy against the plain loop");
        if (hasAvx2())
            agrees(copyWithLineEndsAvx2, "the AVX2 line-end copy against the plain loop");
#endif
    };
    check(text);
    forEachPart(text, sizes, check);
}

// Feeds text in parts as a driver of whole lines does: each part goes after what the last one
// left, wholeLines(text) takes the whole lines there and says how many bytes it took, and an
// LF right after a CR taken last still belongs to that line. The line that the end of text
// ends goes to lastLine.
template<class WholeLines, class LastLine>
void feedWholeLines(
    std::string_view text, PartSizes &sizes, WholeLines &&wholeLines, LastLine &&lastLine)
{
    std::string pending;
    bool lineFeedOwed = false;
    forEachPart(text, sizes, [&](std::string_view part) {
        if (lineFeedOwed && !part.empty()) {
            if (part[0] == '\n')
                part.remove_prefix(1);
            lineFeedOwed = false;
        }
        pending.append(part);
        const std::size_t taken = wholeLines(std::string_view(pending));
        expect(taken <= pending.size(), "more bytes taken than were given");
        if (taken == 0)
            return;
        expect(pending[taken - 1] == '\r' || pending[taken - 1] == '\n',
            "the bytes taken do not end at a line end");
        lineFeedOwed = taken == pending.size() && pending[taken - 1] == '\r';
        pending.erase(0, taken);
        expect(pending.find('\r') == std::string::npos, "a whole line was left");
    });
    if (!pending.empty())
        lastLine(std::string_view(pending));
}

// A line-wise core's whole lines at once, through its block path and its plain loop, the text
// fed in parts: records (one a line, each its text and CR LF) is what both must give, with
// each record's end where it ends. counted(core) checks a core's counters after the run.
template<class Core, class Make, class Counted>
void expectWholeLinesAgree(Make make, std::string_view text, std::uint64_t seed,
    std::string_view records, const std::vector<std::size_t> &recordEnds, Counted counted)
{
    for (bool plain : { false, true }) {
        Core core = make();
        std::string got;
        std::vector<std::size_t> ends;
        PartSizes sizes(seed);
        feedWholeLines(
            text, sizes,
            [&](std::string_view lines) {
                return plain ? core.wholeLinesPlain(lines, got, ends)
                             : core.wholeLines(lines, got, ends);
            },
            [&](std::string_view line) {
                core.wholeLine(line, got);
                got += "\r\n";
                ends.push_back(got.size());
            });
        expectEqual(plain ? "whole lines, the plain loop" : "whole lines in blocks", records, got);
        expect(ends == recordEnds, "the records' ends are not where the records end");
        counted(core);
    }
}

} // namespace quendo::fuzz
