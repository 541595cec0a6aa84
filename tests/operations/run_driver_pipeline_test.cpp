// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A source run on several threads in chunks gives the sink what one core fed the whole source
// gives it: the same bytes, the same records, the same end and count, wherever the chunks'
// edges fall. The chunks here are a few bytes long, so that the edges fall everywhere.
#include "chunks.h"
#include "operations/run_driver_pipeline.h"
#include "temp_dir.h"
#include "textfiles/record.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace quendo {
namespace {

// What a sink was handed, as the records that its writes ended and the bytes after them.
struct Handed
{
    std::vector<std::string> records;
    std::string rest;
    RunEnd end = RunEnd::Done;
    std::int64_t reported = 0;

    // Compares every field, so the same bytes split into different records do not count as equal.
    bool operator==(const Handed &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Handed.
// It gives the number of records, not their text, to keep a failure short.
void PrintTo(const Handed &h, std::ostream *os)
{
    *os << h.records.size() << " records, rest \"" << h.rest << "\", end " << int(h.end)
        << ", reported " << h.reported;
}

// The whole-text sink as the destination's: a CR LF at the end.
class ChunkSink
{
public:
    explicit ChunkSink(Handed &handed)
        : m_handed(handed)
    {
    }
    std::string &out() { return m_buffer; }
    bool written()
    {
        // Moves the buffer to rest and empties it, so that the next call does not hand over the
        // same bytes again. A whole text has no records here: records stays empty.
        m_handed.rest += m_buffer;
        m_buffer.clear();
        return true;
    }
    bool end()
    {
        m_buffer += kRecordEnd;
        return written();
    }

private:
    Handed &m_handed;
    std::string m_buffer;
};

// The line-wise sink as the destination's, each record cut out where its end says.
class LineSink
{
public:
    explicit LineSink(Handed &handed)
        : m_handed(handed)
    {
    }
    std::string &out() { return m_buffer; }
    void lineRead(std::string_view) { }
    // Leaves the bytes of an unfinished line in the buffer, where dropLine() can still cut them
    // off.
    bool partWritten() { return true; }
    bool endRecord()
    {
        m_buffer += kRecordEnd;
        // Noted after the CR LF is added, so an end is the offset just past its record.
        m_ends.push_back(m_buffer.size());
        return recordsEnded();
    }
    // Offsets into the buffer, in rising order. A caller may add the ends of many records here and
    // then call recordsEnded() once.
    std::vector<std::size_t> &recordEnds() { return m_ends; }
    bool recordsEnded()
    {
        // With "a\r\nb\r\nc" in the buffer and ends 3 and 6, the records are "a\r\n" and "b\r\n"
        // and the rest is "c". What an earlier hand-over left in rest begins the first record
        // only, so rest is cleared as soon as it is used.
        std::size_t from = 0;
        for (const std::size_t end : m_ends) {
            m_handed.records.push_back(m_handed.rest + m_buffer.substr(from, end - from));
            m_handed.rest.clear();
            from = end;
        }
        m_handed.rest += m_buffer.substr(from);
        m_buffer.clear();
        // The ends are offsets into the buffer just emptied, so they must go with it.
        m_ends.clear();
        return true;
    }
    void dropLine()
    {
        // The unfinished line may lie partly in rest and partly in the buffer. The buffer is cut
        // back to the last noted end, which keeps the records that ended there.
        m_handed.rest.clear();
        m_buffer.resize(m_ends.empty() ? 0 : m_ends.back());
    }
    // Adds no CR LF, unlike ChunkSink: bytes that no record ended show up in rest.
    bool end() { return recordsEnded(); }

private:
    Handed &m_handed;
    std::string m_buffer;
    std::vector<std::size_t> m_ends;
};

// Chooses both the sink and the driver for a core, which must agree: runLines needs endRecord(),
// which ChunkSink does not have.
template<class Core> constexpr bool kLineWise = ChunkEdges<Core>::kLines;

// The source once through one core and once in chunks of chunk bytes on three threads.
template<class Core>
std::pair<Handed, Handed> bothWays(
    const std::function<Core()> &make, const std::string &path, std::size_t chunk)
{
    // Each run opens the file anew and has its own sink and result, so the second starts from the
    // same state as the first.
    auto run = [&](bool chunked) {
        Handed handed;
        SourceChannel source;
        EXPECT_TRUE(source.open(path));
        NoPauses pacer;
        using Sink = std::conditional_t<kLineWise<Core>, LineSink, ChunkSink>;
        Sink sink(handed);
        if (chunked) {
            // Takes the factory instead of a core, since each chunk's work needs a core that other
            // threads do not touch.
            handed.end = runPipelined<Core>(source, source.sizeHint(), make, sink, pacer,
                handed.reported, { .chunk = chunk, .workers = 3, .smallest = 0 });
        } else {
            Core core = make();
            if constexpr (kLineWise<Core>) {
                handed.end = runLines(source, core, sink, pacer);
                handed.reported = core.reported();
            } else {
                // The count is not set here and stays 0, so the chunked run of a whole-text core
                // must leave it at 0 too for the results to be equal.
                handed.end = runChunks(source, core, sink, pacer);
            }
        }
        return handed;
    };
    return { run(false), run(true) };
}

// Each operation in the ways whose state crosses a chunk's edge differently.
using AnyMake = std::variant<std::function<UnixToWindowsCore()>,
    std::function<TerminatorToLineEndCore()>, std::function<FixedLengthCore()>,
    std::function<LineNumberingCore()>, std::function<FindReplaceCore()>>;
// The variant keeps each factory's core type, from which std::visit picks the right bothWays. A
// way with a new core type needs its own alternative in AnyMake.
struct Way
{
    const char *name;
    AnyMake make;
};
const std::vector<Way> &ways()
{
    // Wrapping each lambda in std::function here deduces the core type from what it returns, which
    // bothWays in turn deduces from the std::function. A bare lambda would not match its
    // parameter.
    static const std::vector<Way> all = {
        { "unix", std::function([] { return UnixToWindowsCore(); }) },
        { "ascii ;", std::function([] { return TerminatorToLineEndCore(';'); }) },
        { "ascii à, UTF-8",
            std::function([] { return TerminatorToLineEndCore("\xC3\xA0", Encoding::Utf8); }) },
        { "fixlen 3", std::function([] { return FixedLengthCore(3); }) },
        { "fixlen 4, UTF-8", std::function([] { return FixedLengthCore(4, Encoding::Utf8); }) },
        { "fixlen 10, UTF-8", std::function([] { return FixedLengthCore(10, Encoding::Utf8); }) },
        { "number", std::function([] { return LineNumberingCore(); }) },
        { "replace ab", std::function([] { return FindReplaceCore("ab", "X"); }) },
        { "replace Àb, UTF-8", std::function([] {
             // The literal is split because b is a hex digit: written together, it would be read
             // as part of the escape before it.
             return FindReplaceCore("\xC3\x80"
                                    "b",
                 "Y", Encoding::Utf8);
         }) },
    };
    return all;
}

void expectBothWaysAlike(const std::string &text, std::size_t chunk, const std::string &what)
{
    // Kept until the end of the function, as every way opens the same file twice.
    testing::TempDir dir;
    const std::string path = dir.write("source.txt", text);
    for (const Way &way : ways())
        std::visit(
            [&](const auto &make) {
                const auto [whole, chunked] = bothWays(make, path, chunk);
                EXPECT_EQ(chunked, whole) << what << ", " << way.name << ", chunks of " << chunk;
            },
            way.make);
}

std::string times(int n, const std::string &piece)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

TEST(RunPipelined, GivesWhatOneCoreGivesWhereverTheEdgesFall)
{
    const std::string a200(200, 'a');
    struct Case
    {
        const char *name;
        std::string text;
        std::size_t chunk;
    };
    // The lengths place the cuts. In the first case 15 letters and a CR fill 16 bytes, so the LF
    // is byte 16, the first of the next block. In the second the long line covers bytes 7 to 206,
    // so the blocks from 16 to 191 hold no line end. In the case of odd size each piece is 10
    // bytes, and a cut at 17 falls between the two bytes of an à.
    const std::vector<Case> cases = {
        { "a CR that ends a chunk, its LF beginning the next",
            "abcdefghijklmno\r\nxy\r\n" + times(10, "abcdefghijklm\r\r\n"), 16 },
        { "a line longer than a chunk among short ones",
            "short\r\n" + a200 + "\r\n" + times(20, "ab;c\r\n"), 16 },
        { "the source ending within a line longer than a chunk",
            "x\r\n"
                + times(100,
                    "\xC3\xA0"
                    "b"),
            16 },
        { "numbers growing a digit across chunks", times(150, "l\r\n"), 16 },
        { "two-byte characters cut by chunks of an odd size",
            times(30,
                "a\xC3\xA0"
                "b\xC3\xA0\xC3\xA0\r\n"),
            17 },
        { "the find text cut by a chunk's edge in a long line",
            times(60,
                "xy\xC3\xA0"
                "b\xC3\x80"
                "B"),
            16 },
        { "a chunk with no ASCII byte", times(40, "\xC3\xA0") + "a\r\n" + times(40, "\xC3\xA0"),
            16 },
        { "bytes of no valid sequence at the cuts", times(20, "ab\xE2\x82;c\xC3\r"), 16 },
        { "empty lines only", times(100, "\r") + times(50, "\r\n"), 16 },
        { "no line end at the end", times(30, "abc;\r\n") + "tail", 16 },
        { "LF alone ends no line", times(40, "a\nb\n\xC3\xA0\n"), 16 },
    };
    for (const Case &c : cases)
        expectBothWaysAlike(c.text, c.chunk, c.name);
}

TEST(RunPipelined, GivesWhatOneCoreGivesForRandomText)
{
    // The fixed seed repeats the same texts on each run with the same library, so the number in a
    // failure's message is enough to find its text again.
    std::mt19937 rng(20261225);
    // Lone lead and continuation bytes stand among the whole characters, so that joined pieces can
    // form valid sequences as well as broken ones.
    const std::vector<std::string> pieces = { "a", "b", "B", "\r", "\n", "\r\n", ";", "\xC3\xA0",
        "\xC3\x80", "\xE2\x82\xAC", "\xE2", "\x80", "ab",
        "\xC3\x80"
        "b" };
    std::uniform_int_distribution<std::size_t> chunk(8, 40);
    for (int i = 0; i < 60; ++i) {
        const std::string text = test::randomPieces(rng, pieces, 400);
        const std::size_t size = chunk(rng);
        expectBothWaysAlike(text, size, "random text " + std::to_string(i));
    }
}

// A source whose reads give these records, then fail: the writer's end stays open and the
// socket does not wait.
class FailingSource
{
public:
    explicit FailingSource(const std::vector<std::string> &records)
    {
        int fds[2];
        // Nothing reads while the records are written, so together they must fit in the socket's
        // buffer. Once they are read, the next read fails with EAGAIN, where a closed writer would
        // have given an ordinary end.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
        for (const std::string &r : records)
            EXPECT_EQ(::write(fds[1], r.data(), r.size()), ssize_t(r.size()));
        m_fds[0] = fds[0];
        m_fds[1] = fds[1];
        channel.attach(fds[0], "records");
    }
    ~FailingSource()
    {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }

    SourceChannel channel;

private:
    int m_fds[2] = { -1, -1 };
};

TEST(RunPipelined, ASourceFailingWithinALineKeepsTheWholeLinesBeforeIt)
{
    // 20 whole lines make 120 bytes, and the 9 after them have no line end when the read fails.
    const std::vector<std::string> reads = { times(20, "line\r\n"), "half a li" };
    Handed whole, chunked;
    {
        FailingSource source(reads);
        LineNumberingCore core;
        NoPauses pacer;
        LineSink sink(whole);
        whole.end = runLines(source.channel, core, sink, pacer);
        whole.reported = core.reported();
    }
    {
        FailingSource source(reads);
        NoPauses pacer;
        LineSink sink(chunked);
        // The size given is 1000 where the source holds 129 bytes, so the run meets the failure
        // well before the size it was told.
        chunked.end = runPipelined<LineNumberingCore>(source.channel, 1000,
            [] { return LineNumberingCore(); }, sink, pacer, chunked.reported,
            { .chunk = 16, .workers = 3, .smallest = 0 });
    }
    EXPECT_EQ(whole.end, RunEnd::ReadFailed);
    EXPECT_EQ(chunked.end, RunEnd::ReadFailed);
    EXPECT_EQ(chunked.records, whole.records);
    // The half line must leave nothing behind, not even bytes without a record.
    EXPECT_EQ(chunked.rest, "");
    // Asserted, since back() on an empty vector is undefined.
    ASSERT_EQ(chunked.records.size(), 20U);
    // The first CR LF is the numbering core's own, the second the one that ends the record.
    EXPECT_EQ(chunked.records.back(), "20:\tline\r\n\r\n");
}

// Says stop at its first pause.
class StopAtOnce final : public Pacer
{
public:
    // With a budget of zero a pause is due at every step, so the first step already asks pause().
    StopAtOnce()
        : Pacer(Clock::duration::zero())
    {
    }

protected:
    bool pause() override { return false; }
};

TEST(RunPipelined, AStopEndsTheRunAfterWholeRecords)
{
    testing::TempDir dir;
    // 200 lines of 4 bytes make 800, about 12 chunks of 64, which leaves plenty unread when the
    // first pause says stop.
    const std::string path = dir.write("source.txt", times(200, "ab\r\n"));
    Handed handed;
    SourceChannel source;
    ASSERT_TRUE(source.open(path));
    StopAtOnce pacer;
    LineSink sink(handed);
    handed.end = runPipelined<FindReplaceCore>(source, source.sizeHint(),
        [] { return FindReplaceCore("b", "c"); }, sink, pacer, handed.reported,
        { .chunk = 64, .workers = 3, .smallest = 0 });
    EXPECT_EQ(handed.end, RunEnd::Stopped);
    EXPECT_EQ(handed.rest, "");
    // Records must have been handed over before the stop, but fewer than 200, or the run would
    // have reached the end of the source.
    ASSERT_FALSE(handed.records.empty());
    EXPECT_LT(handed.records.size(), 200U);
    for (const std::string &record : handed.records)
        EXPECT_EQ(record, "ac\r\n");
}

} // namespace
} // namespace quendo
