// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The run driver: lines by the line rule however the source's reads fall, the pauses between
// lines and chunks, and how a pause, the sink or the source ends a run.
#include "operations/line_numbering.h"
#include "operations/run_driver.h"
#include "operations/unix_to_windows.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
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
