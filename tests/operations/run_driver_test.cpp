// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The run driver: lines by the line rule however the source's reads fall, the pauses between
// lines and chunks, and how a pause, the sink or the source ends a run.
#include "operations/find_replace.h"
#include "operations/line_numbering.h"
#include "operations/run_driver.h"
#include "operations/unix_to_windows.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quendo {
namespace {

// A source whose reads return exactly these records, one per read, as a socket hands them over.
class RecordSource
{
public:
    explicit RecordSource(const std::vector<std::string> &records)
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
        for (const std::string &r : records)
            EXPECT_EQ(::write(fds[1], r.data(), r.size()), ssize_t(r.size()));
        ::close(fds[1]);
        m_fd = fds[0];
        channel.attach(m_fd, "records");
    }
    ~RecordSource() { ::close(m_fd); }

    SourceChannel channel;

private:
    int m_fd = -1;
};

// Pauses at every step, marking each pause in the sink's text; the pause numbered stopAt ends
// the run.
class MarkingPacer final : public Pacer
{
public:
    MarkingPacer(std::string &text, int stopAt = 0)
        : Pacer(Clock::duration::zero())
        , m_text(text)
        , m_stopAt(stopAt)
    {
    }
    int pauses = 0;

protected:
    bool pause() override
    {
        m_text += '|';
        return ++pauses != m_stopAt;
    }

private:
    std::string &m_text;
    int m_stopAt;
};

TEST(RunLines, FollowTheLineRuleHoweverTheReadsFall)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> reads;
        std::string records;
        std::int64_t count;
    };
    const Case cases[] = {
        { "CR LF split between reads", { "a\r", "\nb" }, "a\r\nb\r\n", 2 },
        { "the LF of a split CR LF ends the source", { "a\r", "\n" }, "a\r\n", 1 },
        { "a CR at a read's end, no LF", { "a\r", "b" }, "a\r\nb\r\n", 2 },
        { "a split CR LF, then an empty line", { "a\r", "\r\n" }, "a\r\n\r\n", 2 },
        { "only the first LF after a CR is its end", { "a\r", "\n", "\n" }, "a\r\n\n\r\n", 2 },
        { "empty lines across reads", { "\r", "\n\r", "\n" }, "\r\n\r\n", 2 },
        { "a line across reads", { "ab", "cd", "\r\n" }, "abcd\r\n", 1 },
        { "LF alone is an ordinary byte", { "a\nb" }, "a\nb\r\n", 1 },
        { "no byte", {}, "", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordSource source(c.reads);
        LineCopy copy;
        RecordText text;
        NoPauses noPauses;
        EXPECT_EQ(runLines(source.channel, copy, text, noPauses), RunEnd::Done);
        EXPECT_EQ(text.text(), c.records);
        EXPECT_EQ(text.records(), c.count);
    }
}

// A line sink that also takes the records of many whole lines at once, as the command line's
// does; refuses from the write numbered refuseAt on, a write being each hand-over.
class WholeRecordText
{
public:
    explicit WholeRecordText(int refuseAt = 0)
        : m_refuseAt(refuseAt)
    {
    }
    std::string &out() { return m_text; }
    void lineRead(std::string_view) { }
    bool partWritten() { return true; }
    bool endRecord()
    {
        m_text += kRecordEnd;
        m_ends.push_back(m_text.size());
        return handOver();
    }
    std::vector<std::size_t> &recordEnds() { return m_ends; }
    bool recordsEnded() { return handOver(); }
    void dropLine() { m_text.resize(m_ends.empty() ? 0 : m_ends.back()); }
    bool end() { return true; }

    std::vector<std::size_t> ends; // every record's end, as handed over
    int writes = 0;

private:
    bool handOver()
    {
        ends.insert(ends.end(), m_ends.begin(), m_ends.end());
        m_ends.clear();
        return ++writes != m_refuseAt;
    }
    std::string m_text;
    std::vector<std::size_t> m_ends;
    int m_refuseAt;
};

// A source read in these pieces, written by a thread as the run reads them, as a pipe gives them.
class PieceSource
{
public:
    explicit PieceSource(std::vector<std::string> pieces)
        : m_pieces(std::move(pieces))
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
        m_fd = fds[0];
        m_writer = std::thread([this, fd = fds[1]] {
            for (const std::string &p : m_pieces)
                if (::write(fd, p.data(), p.size()) != ssize_t(p.size()))
                    break;
            ::close(fd);
        });
        channel.attach(m_fd, "pieces");
    }
    ~PieceSource()
    {
        channel.close();
        ::close(m_fd);
        m_writer.join();
    }

    SourceChannel channel;

private:
    std::vector<std::string> m_pieces;
    int m_fd = -1;
    std::thread m_writer;
};

// The records and their ends that the per-line way gives for text.
template<class Core>
std::pair<std::string, std::vector<std::size_t>> perLine(Core &&core, std::string_view text)
{
    std::string records;
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t cr = text.find('\r', at);
        const std::size_t lineEnd = cr == std::string_view::npos ? text.size() : cr;
        core.beginLine(records);
        core.feedLine(text.substr(at, lineEnd - at), records);
        core.endLine(records);
        records += kRecordEnd;
        ends.push_back(records.size());
        at = lineEnd + 1;
        if (cr != std::string_view::npos && at < text.size() && text[at] == '\n')
            ++at;
    }
    return { records, ends };
}

TEST(RunLines, WholeLinesAtOnceGiveTheRecordsOfTheLineRuleHoweverTheReadsFall)
{
    // Lines of every kind, a CR at the edge of a piece of the buffer given to the core at once
    // (64 KiB) with its LF beyond, and a line longer than such a piece.
    std::mt19937 random(7);
    std::string text;
    const char *const ends[] = { "\r", "\r\n", "\n", "\r\r\n", "" };
    const std::string_view bytes = "abcalphaALPHA\xc3\xa0 ";
    while (text.size() < 300000) {
        text.append(random() % 40, bytes[random() % bytes.size()]);
        text += ends[random() % 5];
    }
    text.replace(65535 - 2, 5, "ab\r\nc");
    text.append(100000, 'x');
    text += "\r\nz";
    const std::pair<std::size_t, std::size_t> pieceSizes[]
        = { { 1, 7 }, { 1, 4096 }, { 60000, 200000 }, { 200000, 200000 } };
    for (const auto &[least, most] : pieceSizes) {
        SCOPED_TRACE("pieces of " + std::to_string(least) + " to " + std::to_string(most));
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = least + random() % (most - least + 1);
            pieces.push_back(text.substr(at, n));
            at += n;
        }
        const auto check = [&](auto make, auto reported) {
            const auto [records, recordEnds] = perLine(make(), text);
            auto core = make();
            PieceSource source(pieces);
            WholeRecordText sink;
            NoPauses noPauses;
            EXPECT_EQ(runLines(source.channel, core, sink, noPauses), RunEnd::Done);
            EXPECT_EQ(sink.out(), records);
            EXPECT_EQ(sink.ends, recordEnds);
            EXPECT_EQ(reported(core), std::int64_t(recordEnds.size()));
        };
        check([] { return LineNumberingCore(); }, [](auto &core) { return core.reported(); });
        check([] { return FindReplaceCore("alpha", "ALFA"); },
            [](auto &core) { return core.lines(); });
        check([] { return FindReplaceCore("\xc3\xa0", "X", Encoding::Utf8); },
            [](auto &core) { return core.lines(); });
    }
}

TEST(RunLines, ASinkThatRefusesWholeRecordsEndsTheRunThere)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "line\r\n";
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += 60000)
        pieces.push_back(text.substr(at, 60000));
    PieceSource source(pieces);
    LineNumberingCore numbers;
    WholeRecordText sink(2);
    NoPauses noPauses;
    EXPECT_EQ(runLines(source.channel, numbers, sink, noPauses), RunEnd::SinkFailed);
    EXPECT_EQ(sink.writes, 2);
    EXPECT_EQ(sink.out(), perLine(LineNumberingCore(), text.substr(0, sink.ends.size() * 6)).first);
}

TEST(RunLines, PauseBetweenLinesOnly)
{
    RecordSource source({ "a\rb\r", "\nc" });
    LineNumberingCore numbers;
    RecordText text;
    MarkingPacer pacer(text.text());
    EXPECT_EQ(runLines(source.channel, numbers, text, pacer), RunEnd::Done);
    EXPECT_EQ(text.text(), "1:\ta\r\n\r\n|2:\tb\r\n\r\n|3:\tc\r\n\r\n");
}

TEST(RunLines, APauseThatSaysStopEndsTheRunBeforeTheNextLine)
{
    RecordSource source({ "a\rb\rc\rd" });
    LineCopy copy;
    RecordText text;
    MarkingPacer pacer(text.text(), 2);
    EXPECT_EQ(runLines(source.channel, copy, text, pacer), RunEnd::Stopped);
    EXPECT_EQ(text.text(), "a\r\n|b\r\n|");
    EXPECT_EQ(text.records(), 2);
}

// Takes two records, then refuses the third.
class RefusingSink
{
public:
    std::string &out() { return m_text; }
    void lineRead(std::string_view) { }
    bool partWritten() { return true; }
    bool endRecord() { return ++records < 3; }
    void dropLine() { }
    bool end()
    {
        ended = true;
        return true;
    }
    std::string m_text;
    int records = 0;
    bool ended = false;
};

TEST(RunLines, ASinkThatRefusesEndsTheRunThere)
{
    RecordSource source({ "a\rb\rc\rd\re\r" });
    LineCopy copy;
    RefusingSink sink;
    NoPauses noPauses;
    EXPECT_EQ(runLines(source.channel, copy, sink, noPauses), RunEnd::SinkFailed);
    EXPECT_EQ(sink.m_text, "abc");
    EXPECT_FALSE(sink.ended);
}

TEST(RunLines, AFailedReadEndsTheSourceAndTheSinkStillGetsWhatWasRead)
{
    // A descriptor open for writing only: its first read fails.
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    SourceChannel channel;
    channel.attach(fd, "write-only");
    LineCopy copy;
    RefusingSink sink;
    NoPauses noPauses;
    EXPECT_EQ(runLines(channel, copy, sink, noPauses), RunEnd::ReadFailed);
    EXPECT_TRUE(sink.ended);
    EXPECT_EQ(channel.error().error, EBADF);
    ::close(fd);
}

TEST(RunChunks, PauseAfterEachChunkOfAtMostTheLimit)
{
    RecordSource source({ "ab\ncd", "e" });
    UnixToWindowsCore core;
    WholeText text;
    MarkingPacer pacer(text.text());
    EXPECT_EQ(runChunks(source.channel, core, text, pacer, 2), RunEnd::Done);
    EXPECT_EQ(text.text(), "ab|\r\nc|d|e|");
    EXPECT_EQ(pacer.done(), 6u) << "the pacer counts the bytes read";
}

TEST(RunChunks, APauseThatSaysStopLeavesTheCoreUnfinished)
{
    RecordSource source({ "abcdef" });
    UnixToWindowsCore core;
    WholeText text;
    MarkingPacer pacer(text.text(), 2);
    EXPECT_EQ(runChunks(source.channel, core, text, pacer, 2), RunEnd::Stopped);
    EXPECT_EQ(text.text(), "ab|cd|");
    EXPECT_EQ(core.steps(), 4);
}

// A budget of an hour, that would never end in a test, watching a stop flag: a pause marks the
// text and ends the run once the flag is set.
class StopWatchingPacer final : public Pacer
{
public:
    StopWatchingPacer(std::string &text, const std::atomic<bool> &stop)
        : Pacer(std::chrono::duration_cast<Clock::duration>(std::chrono::hours(1)))
        , m_text(text)
        , m_stop(stop)
    {
        watchStop(&stop);
    }

protected:
    bool pause() override
    {
        m_text += '|';
        return !m_stop;
    }

private:
    std::string &m_text;
    const std::atomic<bool> &m_stop;
};

// Sets the flag when its second record ends, as a Stop chosen while the run works.
class StoppingRecords final
{
public:
    explicit StoppingRecords(std::atomic<bool> &stop)
        : m_stop(stop)
    {
    }
    std::string &out() { return m_records.out(); }
    void lineRead(std::string_view part) { m_records.lineRead(part); }
    bool partWritten() { return m_records.partWritten(); }
    bool endRecord()
    {
        if (m_records.records() == 1)
            m_stop = true;
        return m_records.endRecord();
    }
    void dropLine() { m_records.dropLine(); }
    bool end() { return m_records.end(); }
    std::string &text() { return m_records.text(); }

private:
    RecordText m_records;
    std::atomic<bool> &m_stop;
};

TEST(RunLines, AStopFlagSetDuringTheBudgetEndsTheRunAfterTheRecordThatSawIt)
{
    // Lines in one read and one line cut across reads: either way the run pauses right after
    // the record during which Stop came, that record whole, and takes no further line.
    for (const std::vector<std::string> &reads : { std::vector<std::string> { "a\rb\rc\rd\r" },
             std::vector<std::string> { "a\rb", "b\rc\r" } }) {
        std::atomic<bool> stop = false;
        RecordSource source(reads);
        LineCopy copy;
        StoppingRecords records(stop);
        StopWatchingPacer pacer(records.text(), stop);
        EXPECT_EQ(runLines(source.channel, copy, records, pacer), RunEnd::Stopped);
        EXPECT_EQ(records.text(), reads.size() == 1 ? "a\r\nb\r\n|" : "a\r\nbb\r\n|");
    }
}

TEST(RunChunks, AStopFlagSetDuringTheBudgetEndsTheRunAfterThatChunk)
{
    std::atomic<bool> stop = false;
    RecordSource source({ "abcdef" });
    UnixToWindowsCore core;
    WholeText text;
    StopWatchingPacer pacer(text.text(), stop);
    EXPECT_EQ(runChunks(source.channel, core, text, pacer, 2), RunEnd::Done);
    EXPECT_EQ(text.text(), "abcdef") << "an unset flag makes no pause";

    RecordSource again({ "abcdef" });
    UnixToWindowsCore second;
    WholeText stopped;
    StopWatchingPacer watching(stopped.text(), stop);
    stop = true;
    EXPECT_EQ(runChunks(again.channel, second, stopped, watching, 2), RunEnd::Stopped);
    EXPECT_EQ(stopped.text(), "ab|");
}

TEST(Pacer, ALongBudgetOrNoneNeverPauses)
{
    for (Pacer::Clock::duration budget : { Pacer::kNever,
             std::chrono::duration_cast<Pacer::Clock::duration>(std::chrono::hours(1)) }) {
        std::string text;
        MarkingPacer pacer(text);
        pacer.setBudget(budget);
        pacer.restart();
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(pacer.step(1 << 20));
        EXPECT_EQ(pacer.pauses, 0);
    }
}

} // namespace
} // namespace quendo
