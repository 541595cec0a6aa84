// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one run of a source through an operation's core, for the window and the command line.
//
// Two loops. The whole-text operations take the source in chunks (runChunks); the line-wise
// ones take it line by line (runLines) by the source channel's line rule: a line ends at CR,
// and an LF right after that CR belongs to its end. Each line gives one record.
//
// The caller brings the core, a sink for the output (the window's text and views, the command
// line's destination) and a Pacer. The run asks the pacer between pieces of work, and the pacer
// gives way once its clock budget is spent: the window takes its events there, the command line
// redraws its progress bar. Any other phase of the caller's work can ask the same pacer.
#include "operations/stop_signals.h"
#include "textfiles/record.h"
#include "textfiles/source_channel.h"

#include <atomic>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quendo {

class Pacer
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kNever = Clock::duration::max();

    // budget: the time of work between two pauses; zero pauses at every step, kNever never.
    explicit Pacer(Clock::duration budget = kNever);
    virtual ~Pacer() = default;
    Pacer(const Pacer &) = delete;
    Pacer &operator=(const Pacer &) = delete;

    void setBudget(Clock::duration budget) { m_budget = budget; }
    Clock::duration budget() const { return m_budget; }
    // Starts counting anew, with a whole budget before the first pause.
    void restart();
    // Ends the present budget: the next check of the clock pauses.
    void endBudget() { m_deadline = Clock::now(); }
    // A flag (Stop chosen, say) that, once set, makes every check pause at once, so that a run
    // hears of it at its next record rather than at the end of its budget.
    void watchStop(const std::atomic<bool> *flag) { m_stop = flag; }

    // Counts work (bytes, as the caller measures it) and tells whether the budget is spent.
    // The clock is read once per kClockStride of work, so that a call per line stays cheap.
    bool due(std::size_t work)
    {
        m_done += work;
        if (m_budget == Clock::duration::zero())
            return true;
        if (m_stop != nullptr && m_stop->load(std::memory_order_relaxed))
            return true;
        if (m_budget == kNever)
            return false;
        m_sinceClock += work;
        if (m_sinceClock < kClockStride)
            return false;
        m_sinceClock = 0;
        return Clock::now() >= m_deadline;
    }
    // Pauses now, then starts the next budget. False when the run is to end.
    bool pauseNow();
    // Counts work and pauses when the budget is spent. False when the run is to end.
    bool step(std::size_t work) { return !due(work) || pauseNow(); }
    // The work counted since the last restart.
    std::uint64_t done() const { return m_done; }

protected:
    // What a pause does. False ends the run.
    virtual bool pause() = 0;
    // Time spent inside pause() on work that grows with the work before it (bringing the views
    // up to date before the events, say): the next budget is shortened so that work and
    // such time together take about the budget; a fifth of it is always left for the work.
    void spentOfNextBudget(Clock::duration spent) { m_spent = spent; }

private:
    static constexpr std::size_t kClockStride = 16 * 1024;
    Clock::duration m_budget;
    const std::atomic<bool> *m_stop = nullptr;
    Clock::time_point m_deadline;
    Clock::duration m_spent {};
    Clock::time_point m_workStart;
    std::size_t m_sinceClock = 0;
    std::uint64_t m_done = 0;
};

// A pacer that never pauses: a run that takes no events.
class NoPauses final : public Pacer
{
protected:
    bool pause() override { return true; }
};

// A whole-text core: feed(chunk, out) and finish(out), for runChunks.
template<class Core>
concept ChunkCore = requires(Core &core, std::string_view in, std::string &out)
{
    core.feed(in, out);
    core.finish(out);
};

// A line-wise core: beginLine(out), feedLine(part, out) and endLine(out), for runLines.
template<class Core>
concept LineCore = requires(Core &core, std::string_view part, std::string &out)
{
    core.beginLine(out);
    core.feedLine(part, out);
    core.endLine(out);
};

enum class RunEnd {
    Done, // the source was read to its end and the sink took everything
    ReadFailed, // the source could not be read to its end; the sink took what was read
    SinkFailed, // the sink refused the output
    Stopped, // a pause ended the run
};

// Whole-text operations. The core: feed(chunk, out) and finish(out). The sink: out(), the
// string the core appends to; written(), after each chunk (the sink may take and clear what
// out() holds), and end(), after the core's finish; both false when the output could not go.
// Chunks are at most chunkLimit bytes; the pacer counts the bytes of the file they came from.
template<class Core, class Sink>
RunEnd runChunks(SourceChannel &source, Core &core, Sink &sink, Pacer &pacer,
    std::size_t chunkLimit = std::string::npos)
{
    for (std::string_view chunk = source.buffered(); !chunk.empty(); chunk = source.buffered()) {
        chunk = chunk.substr(0, chunkLimit);
        core.feed(chunk, sink.out());
        const std::size_t before = source.sourceOffset();
        source.consume(chunk.size());
        if (!sink.written())
            return RunEnd::SinkFailed;
        if (!pacer.step(source.sourceOffset() - before) || stopSignal() != 0)
            return RunEnd::Stopped;
    }
    if (source.failed())
        return RunEnd::ReadFailed;
    core.finish(sink.out());
    return sink.end() ? RunEnd::Done : RunEnd::SinkFailed;
}

// Line-wise operations. The core: beginLine(out), feedLine(part, out) for each piece of the
// line, endLine(out). The sink: out(), where the record is built; lineRead(part), each piece of
// the line as it was read; partWritten(), after a piece that did not end the line, and
// endRecord(), once the record's text is complete (the sink ends it with its CR LF); dropLine(),
// when the source failed within a line, which then never ended and gets no record: the sink
// lets go of what it holds of it; end(), once the source has ended, whether read to its end or
// not. Each false when the output could not go. A pause, when the budget is spent, comes
// between two lines; so does the end of a run by a stop signal, after end().
//
// A core with wholeLines(text, out, ends) and a sink with recordEnds() and recordsEnded() take
// the whole lines buffered at once: the core puts the records, each with its CR LF, in out()
// and their ends in recordEnds(), and recordsEnded() follows; lineRead() is not called for
// those lines. The line that the buffer's end cuts goes the way above.
template<class Core, class Sink>
RunEnd runLines(SourceChannel &source, Core &core, Sink &sink, Pacer &pacer)
{
    // A core may take a line that is whole in the source's buffer, the usual case, at once.
    constexpr bool takesWholeLine = requires(std::string_view line)
    {
        core.wholeLine(line, sink.out());
    };
    constexpr bool takesWholeLines = requires(std::string_view text)
    {
        core.wholeLines(text, sink.out(), sink.recordEnds());
        {
            sink.recordsEnded()
            } -> std::same_as<bool>;
    };
    // The most bytes given to wholeLines at once: each record takes at least one of them, so
    // that a text of empty lines gives at most this many records between two writes.
    constexpr std::size_t kWholeLinesPiece = 1 << 16;
    bool pauseOwed = false;
    // The pacer counts the file's bytes read since it last counted, an LF that a fill passed
    // over included.
    std::size_t counted = source.sourceOffset();
    auto read = [&] {
        const std::size_t now = source.sourceOffset();
        return now - std::exchange(counted, now);
    };
    while (!source.atEnd()) {
        if (pauseOwed && !pacer.pauseNow())
            return RunEnd::Stopped;
        if constexpr (takesWholeLines) {
            const std::string_view text = source.buffered().substr(0, kWholeLinesPiece);
            const std::size_t taken = core.wholeLines(text, sink.out(), sink.recordEnds());
            if (taken != 0) {
                source.consumeLines(taken);
                if (!sink.recordsEnded())
                    return RunEnd::SinkFailed;
                if (stopSignal() != 0)
                    return sink.end() ? RunEnd::Stopped : RunEnd::SinkFailed;
                pauseOwed = pacer.due(read());
                continue;
            }
        }
        bool ended = false;
        std::string_view part = source.linePart(ended);
        sink.lineRead(part);
        bool whole = false;
        if constexpr (takesWholeLine) {
            if (ended) {
                core.wholeLine(part, sink.out());
                whole = true;
            }
        }
        if (!whole) {
            core.beginLine(sink.out());
            for (;;) {
                core.feedLine(part, sink.out());
                if (ended || source.atEnd())
                    break;
                if (!sink.partWritten())
                    return RunEnd::SinkFailed;
                part = source.linePart(ended);
                sink.lineRead(part);
            }
            if (!ended && source.failed()) {
                sink.dropLine();
                break;
            }
            core.endLine(sink.out());
        }
        if (!sink.endRecord())
            return RunEnd::SinkFailed;
        // A stop signal ends the run here, with every whole record handed on.
        if (stopSignal() != 0)
            return sink.end() ? RunEnd::Stopped : RunEnd::SinkFailed;
        pauseOwed = pacer.due(read());
    }
    if (!sink.end())
        return RunEnd::SinkFailed;
    return source.failed() ? RunEnd::ReadFailed : RunEnd::Done;
}

// A chunk sink that keeps the whole output in one text.
class WholeText
{
public:
    std::string &out() { return m_text; }
    bool written() { return true; }
    bool end() { return true; }

    std::string &text() { return m_text; }

private:
    std::string m_text;
};

// The line-wise core that keeps each line as it was read.
struct LineCopy
{
    void beginLine(std::string &) { }
    void feedLine(std::string_view part, std::string &out) { out.append(part); }
    void endLine(std::string &) { }
};

// A line sink that gathers every record, with its CR LF, in one text.
class RecordText
{
public:
    std::string &out() { return m_text; }
    void lineRead(std::string_view) { }
    bool partWritten() { return true; }
    bool endRecord()
    {
        m_text += kRecordEnd;
        m_recordsEnd = m_text.size();
        ++m_records;
        return true;
    }
    void dropLine() { m_text.resize(m_recordsEnd); }
    bool end() { return true; }

    std::int64_t records() const { return m_records; }
    std::string &text() { return m_text; }

private:
    std::string m_text;
    std::size_t m_recordsEnd = 0;
    std::int64_t m_records = 0;
};

} // namespace quendo
