// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A large source run through copies of an operation's core on several threads, for the command
// line, so that reading, the work and writing overlap. A reader fills a fixed set of buffers
// with chunks of the source, each cut where a core carries nothing across it: after a line's
// end for the line-wise operations, after an ASCII byte for the others (in UTF-8 a character
// always begins after one). Workers run the chunks; the caller's thread hands their outputs to
// the sink in order, as runChunks and runLines would have handed them. What a core needs of the
// text before its chunk (the lines before it for numbering, the characters for fixed length)
// each worker counts in its own chunk and passes on to the next one.
//
// A chunk without such a cut (a line longer than a chunk) ends the overlap there: it and the
// rest of the source go through one core, the way runChunks and runLines take them.
//
// A UTF-16 source's chunks are its own bytes, cut at the same places between units; each worker
// decodes its chunk into the UTF-8 form (utf16.h), runs its core on that and encodes the output
// back into its UTF-16, so that the writer only writes.
#include "operations/find_replace.h"
#include "operations/fixed_length.h"
#include "operations/line_numbering.h"
#include "operations/run_driver.h"
#include "operations/stop_signals.h"
#include "operations/terminator_to_line_end.h"
#include "operations/unix_to_windows.h"
#include "textfiles/record.h"
#include "textfiles/source_channel.h"
#include "textfiles/utf16.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quendo {

// How a core's chunks are cut and begun; a core without an entry is never run so.
template<class Core> struct ChunkEdges;

// A core that needs nothing of the text before its chunk.
struct NothingBefore
{
    static constexpr bool kCounts = false;
    template<class Core> static std::int64_t count(const Core &, std::string_view) { return 0; }
    template<class Core> static void start(Core &, std::int64_t) { }
};

template<> struct ChunkEdges<UnixToWindowsCore> : NothingBefore
{
    static constexpr bool kLines = false;
};

template<> struct ChunkEdges<TerminatorToLineEndCore> : NothingBefore
{
    static constexpr bool kLines = false;
};

template<> struct ChunkEdges<FindReplaceCore> : NothingBefore
{
    static constexpr bool kLines = true;
};

template<> struct ChunkEdges<FixedLengthCore>
{
    static constexpr bool kLines = false;
    static constexpr bool kCounts = true;
    static std::int64_t count(const FixedLengthCore &core, std::string_view chunk)
    {
        return core.charactersIn(chunk);
    }
    static void start(FixedLengthCore &core, std::int64_t characters)
    {
        core.startAfter(characters);
    }
};

template<> struct ChunkEdges<LineNumberingCore>
{
    static constexpr bool kLines = true;
    static constexpr bool kCounts = true;
    // Each CR ends a line, and the chunk ends after a line's end.
    static std::int64_t count(const LineNumberingCore &, std::string_view chunk)
    {
        return LineNumberingCore::linesIn(chunk);
    }
    static void start(LineNumberingCore &core, std::int64_t lines) { core.startAfter(lines); }
};

template<class Core>
concept PipelinedCore = requires
{
    ChunkEdges<Core>::kLines;
};

struct PipelineShape
{
    std::size_t chunk = std::size_t(1) << 20; // the most source bytes in one chunk
    // Threads running the core; 0: one for every 8 MiB of the source, 2 to 8 of them, as the
    // processors allow. Each one's buffers are fresh memory, which the system fills with zeros
    // page by page: more than a source of that size needs would cost more than they bring.
    unsigned workers = 0;
    std::size_t smallest = std::size_t(8) << 20; // smaller sources go through one core
};

namespace pipeline {

// One chunk of the source, in one of the fixed buffers, and what its worker made of it.
struct Chunk
{
    std::unique_ptr<char[]> in;
    std::size_t begin = 0; // the chunk's bytes are [begin, size) of in
    std::size_t size = 0;
    bool last = false; // the source ends with it
    bool readFailed = false; // it ends there because the source could not be read further
    bool serial = false; // no cut in it: it and the rest go through one core
    std::int64_t before = 0; // what the core counts, before the chunk
    std::int64_t reported = 0; // what its core's closing line counts, in the chunk
    std::size_t sourceEnd = 0; // the bytes of the file read once it was filled
    std::string out;
    std::vector<std::size_t> ends; // the line-wise records' ends in out, or in wide
    // A UTF-16 source's output, in its UTF-16: wideSize bytes, in room grown but never filled.
    std::unique_ptr<char[]> wide;
    std::size_t wideRoom = 0, wideSize = 0;
    std::exception_ptr failure;

    std::string_view text() const { return { in.get() + begin, size - begin }; }
};

// The buffers and the hand-overs between the reader, the workers and the writer.
class Ring
{
public:
    Ring(std::size_t slots, std::size_t chunkBytes);
    Chunk &at(std::uint64_t k) { return m_chunks[k % m_chunks.size()]; }
    void reserveOutputs(std::size_t room)
    {
        for (Chunk &c : m_chunks)
            c.out.reserve(room);
    }

    // The reader: waits until the buffer of chunk k is free; false once halted.
    bool waitFree(std::uint64_t k);
    // The reader: chunk k is filled; no chunk follows it when it is the last or serial.
    void filled(std::uint64_t k);
    // A worker: the next chunk to run, or nothing once halted or when none follows.
    std::optional<std::uint64_t> take();
    // A worker: what comes before chunk k, once chunk k - 1 has told it, with count of its own
    // for chunk k + 1; nothing once halted.
    std::optional<std::int64_t> countBefore(std::uint64_t k, std::int64_t count);
    void done(std::uint64_t k);
    // The writer: waits until chunk k is run.
    void waitDone(std::uint64_t k);
    // The writer: chunk k is handed on and its buffer free.
    void written(std::uint64_t k);
    // Ends the reader's and the workers' waits for good.
    void halt();

private:
    std::mutex m_lock;
    std::condition_variable m_freed, m_filled, m_counted, m_done;
    std::vector<Chunk> m_chunks;
    std::vector<char> m_isDone;
    std::uint64_t m_filledCount = 0, m_taken = 0, m_countedCount = 0, m_written = 0;
    std::int64_t m_countEnd = 0;
    bool m_noMore = false;
    bool m_halted = false;
};

// What the chunks hold: the bytes that the cores take, or a UTF-16 source's own bytes in one
// byte order.
enum class ChunkBytes { Form, Utf16Le, Utf16Be };

// Fills the chunks from source until its end or a chunk without a cut. lines: chunks end
// after a line's end, else after an ASCII byte (in UTF-16: a line end's unit, an ASCII unit).
void readChunks(Ring &ring, SourceChannel &source, std::size_t chunkBytes, bool lines,
    ChunkBytes bytes = ChunkBytes::Form);

// The workers that a run of size bytes gets from shape: none where one thread does as well.
unsigned workersFor(const PipelineShape &shape, std::size_t size);

// The threads of a run, halted and joined however the run ends.
class Threads
{
public:
    explicit Threads(Ring &ring)
        : m_ring(ring)
    {
    }
    ~Threads() { stop(); }
    Threads(const Threads &) = delete;
    Threads &operator=(const Threads &) = delete;
    // False where the system gives no further thread.
    template<class F> bool start(F &&body)
    {
        try {
            m_threads.emplace_back(std::forward<F>(body));
            return true;
        } catch (const std::system_error &) {
            return false;
        }
    }
    void stop()
    {
        m_ring.halt();
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
        m_threads.clear();
    }

private:
    Ring &m_ring;
    std::vector<std::thread> m_threads;
};

template<class Core> std::int64_t reportedOf(const Core &core)
{
    if constexpr (requires { core.reported(); })
        return core.reported();
    else
        return 0;
}

// Whole lines of a chunk through a line-wise core: each record with its CR LF to out and its
// end to ends. atEnd: the source ends with text, whose last line gets its record even without
// a line end; else a last line without one is dropped (the source failed within it).
template<class Core>
void runWholeLines(
    Core &core, std::string_view text, bool atEnd, std::string &out, std::vector<std::size_t> &ends)
{
    constexpr std::size_t kPiece = 1 << 16; // as runLines takes them
    while (!text.empty()) {
        std::size_t taken = core.wholeLines(text.substr(0, kPiece), out, ends);
        if (taken == 0) {
            // A line longer than a piece.
            const void *cr = std::memchr(text.data(), '\r', text.size());
            if (!cr && !atEnd)
                return;
            const std::size_t length
                = cr ? std::size_t(static_cast<const char *>(cr) - text.data()) : text.size();
            core.beginLine(out);
            core.feedLine(text.substr(0, length), out);
            core.endLine(out);
            out += kRecordEnd;
            ends.push_back(out.size());
            taken = cr ? length + 1 : length;
        }
        text.remove_prefix(taken);
        if (text.data()[-1] == '\r' && !text.empty() && text.front() == '\n')
            text.remove_prefix(1);
    }
}

// Runs text, what chunk k holds for the core, through it into out and ends; false once halted.
template<class Core>
bool runText(Ring &ring, std::uint64_t k, Core &core, std::string_view text, std::string &out,
    std::vector<std::size_t> &ends)
{
    using Edges = ChunkEdges<Core>;
    Chunk &c = ring.at(k);
    if constexpr (Edges::kCounts) {
        const std::optional<std::int64_t> before
            = ring.countBefore(k, c.serial ? 0 : Edges::count(core, text));
        if (!before)
            return false;
        c.before = *before;
    }
    if (c.serial)
        return true;
    try {
        Edges::start(core, c.before);
        const std::int64_t reportedBefore = reportedOf(core);
        if constexpr (Edges::kLines) {
            runWholeLines(core, text, c.last && !c.readFailed, out, ends);
        } else {
            core.feed(text, out);
            if (c.last && !c.readFailed)
                core.finish(out);
        }
        c.reported = reportedOf(core) - reportedBefore;
    } catch (...) {
        c.failure = std::current_exception();
    }
    return true;
}

template<class Core> void runChunk(Ring &ring, std::uint64_t k, Core &core)
{
    Chunk &c = ring.at(k);
    runText(ring, k, core, c.text(), c.out, c.ends);
}

// What a worker keeps from one chunk of a UTF-16 source to the next: room for a chunk's form,
// and the output that its core makes of it.
struct Utf16Work
{
    std::unique_ptr<char[]> form;
    std::string out;
    std::vector<std::size_t> ends;
};

// Chunk k of a UTF-16 source: decoded, run, and its output encoded into c.wide, its records'
// ends placed there.
template<class Core>
void runUtf16Chunk(Ring &ring, std::uint64_t k, Core &core, Utf16Work &work, bool little)
{
    Chunk &c = ring.at(k);
    // Cut between units, never after a high surrogate: a decoder of its own reads what one
    // reading the whole source would. Only the source's end meets an odd byte or a high
    // surrogate left unpaired.
    Utf16Decoder decoder(little);
    std::string_view form;
    if (!c.serial) {
        char *w = decoder.decode(c.text(), work.form.get());
        if (c.last && !c.readFailed)
            w = decoder.finish(w);
        form = std::string_view(work.form.get(), std::size_t(w - work.form.get()));
    }
    work.out.clear();
    work.ends.clear();
    if (!runText(ring, k, core, form, work.out, work.ends) || c.serial || c.failure)
        return;
    try {
        // The end of the whole text's output, which its sink would add after the core's own.
        if (!ChunkEdges<Core>::kLines && c.last && !c.readFailed)
            work.out += kRecordEnd;
        Utf16Encoder encoder(little);
        if (const std::size_t room = encoder.room(work.out.size()); room > c.wideRoom) {
            c.wide = std::make_unique_for_overwrite<char[]>(room);
            c.wideRoom = room;
        }
        char *end = encoder.encode(work.out, c.wide.get(), decoder.oddByte(), work.ends, c.ends);
        // A core's output ends with a whole character: nothing waits. Were it otherwise, what
        // waits goes out byte for byte, as at the end of a run on one thread.
        if (encoder.waiting()) {
            std::string rest;
            encoder.finish(rest);
            end = std::copy(rest.begin(), rest.end(), end);
        }
        c.wideSize = std::size_t(end - c.wide.get());
    } catch (...) {
        c.failure = std::current_exception();
    }
}

// Puts what chunk c made where the sink takes it, without a copy while the sink holds nothing.
template<bool lines, class Sink> void handOver(Chunk &c, Sink &sink)
{
    std::string &out = sink.out();
    const std::size_t shift = out.size();
    if (shift == 0) {
        out.swap(c.out);
        // The chunk keeps room as large as the one it handed over, not the sink's first empty
        // string, which its next output would grow again.
        c.out.reserve(out.capacity());
    } else {
        out.append(c.out);
    }
    c.out.clear();
    if constexpr (lines) {
        std::vector<std::size_t> &ends = sink.recordEnds();
        if (shift == 0 && ends.empty()) {
            ends.swap(c.ends);
        } else {
            for (const std::size_t end : c.ends)
                ends.push_back(shift + end);
        }
        c.ends.clear();
    }
}

// After handOver: a sink that can writes the chunk's records at once, from the buffer they
// were made in; others as after any records.
template<class Sink> bool chunkHandedOver(Sink &sink)
{
    if constexpr (requires { sink.chunkHandedOver(); })
        return sink.chunkHandedOver();
    else
        return sink.recordsEnded();
}

// The rest of the source through one core, from the serial chunk c on.
template<class Core, class Sink>
RunEnd runRest(SourceChannel &source, Core &core, const Chunk &c, Sink &sink, Pacer &pacer)
{
    std::string_view text = c.text();
    if constexpr (!ChunkEdges<Core>::kLines) {
        core.feed(text, sink.out());
        if (!sink.written())
            return RunEnd::SinkFailed;
        return runChunks(source, core, sink, pacer);
    } else {
        // The chunk begins a line that it does not end.
        const std::size_t from = source.sourceOffset();
        core.beginLine(sink.out());
        sink.lineRead(text);
        core.feedLine(text, sink.out());
        bool ended = false;
        while (!ended && !source.atEnd()) {
            if (!sink.partWritten())
                return RunEnd::SinkFailed;
            text = source.linePart(ended);
            sink.lineRead(text);
            core.feedLine(text, sink.out());
        }
        if (!ended && source.failed()) {
            sink.dropLine();
            return sink.end() ? RunEnd::ReadFailed : RunEnd::SinkFailed;
        }
        core.endLine(sink.out());
        if (!sink.endRecord())
            return RunEnd::SinkFailed;
        pacer.due(source.sourceOffset() - from);
        if (stopSignal() != 0)
            return sink.end() ? RunEnd::Stopped : RunEnd::SinkFailed;
        return runLines(source, core, sink, pacer);
    }
}

// Where the encoded output of a UTF-16 source goes; none for the others.
struct NoWideTarget
{
    bool write(std::string_view, const std::vector<std::size_t> &) { return true; }
};

// runPipelined and runPipelinedUtf16: wide, where bytes says UTF-16, takes each chunk's output
// as it is, and sink the rest of a source that a chunk without a cut leaves to one core.
template<class Core, class Make, class Sink, class Wide>
RunEnd runAll(SourceChannel &source, std::size_t size, Make &&make, Sink &sink, Wide &wide,
    ChunkBytes bytes, Pacer &pacer, std::int64_t &reported, const PipelineShape &shape)
{
    using Edges = ChunkEdges<Core>;
    const bool utf16 = bytes != ChunkBytes::Form;
    auto alone = [&] {
        Core core = make();
        RunEnd end;
        if constexpr (Edges::kLines)
            end = runLines(source, core, sink, pacer);
        else
            end = runChunks(source, core, sink, pacer);
        reported = reportedOf(core);
        return end;
    };
    const unsigned workers = workersFor(shape, size);
    if (workers == 0)
        return alone();
    std::optional<Ring> ring;
    std::vector<Core> cores;
    std::vector<Utf16Work> utf16Work;
    try {
        ring.emplace(workers + 3, shape.chunk);
        cores.reserve(workers);
        for (unsigned i = 0; i < workers; ++i)
            cores.push_back(make());
        if (utf16) {
            utf16Work.resize(workers);
            for (Utf16Work &work : utf16Work)
                work.form = std::make_unique_for_overwrite<char[]>(Utf16Decoder::room(shape.chunk));
        }
        // The room that a chunk's output takes made once here, where the core tells it, so
        // that the workers do not grow their outputs chunk after chunk.
        if constexpr (requires { cores[0].outputRoom(shape.chunk); }) {
            if (!utf16)
                ring->reserveOutputs(cores[0].outputRoom(shape.chunk));
            for (Utf16Work &work : utf16Work)
                work.out.reserve(cores[0].outputRoom(Utf16Decoder::room(shape.chunk)));
        } else if (!utf16) {
            // Twice a chunk, reserved and not touched, where the core does not tell its room:
            // grown by doubling, a chunk's output would be copied and its pages faulted in
            // anew at each step.
            ring->reserveOutputs(2 * shape.chunk);
        }
    } catch (const std::bad_alloc &) {
        return alone();
    }
    // The pacer counts the bytes of the file, which a UTF-16 source's form is not; taken
    // before the reader runs, which alone uses the source then.
    std::size_t counted = source.sourceOffset();
    Threads threads(*ring);
    bool started = true;
    const bool little = bytes == ChunkBytes::Utf16Le;
    for (unsigned i = 0; i < workers && started; ++i)
        started = threads.start(
            [&ring, core = &cores[i], work = utf16 ? &utf16Work[i] : nullptr, little] {
                while (const std::optional<std::uint64_t> k = ring->take()) {
                    if (work)
                        runUtf16Chunk(*ring, *k, *core, *work, little);
                    else
                        runChunk(*ring, *k, *core);
                    ring->done(*k);
                }
            });
    // The reader last: until it runs, nothing of the source is taken.
    started = started
        && threads.start([&] { readChunks(*ring, source, shape.chunk, Edges::kLines, bytes); });
    if (!started) {
        threads.stop();
        return alone();
    }

    reported = 0;
    for (std::uint64_t k = 0;; ++k) {
        ring->waitDone(k);
        Chunk &c = ring->at(k);
        if (c.failure) {
            threads.stop();
            std::rethrow_exception(c.failure);
        }
        const std::size_t from = counted;
        const std::size_t work = c.sourceEnd - std::exchange(counted, c.sourceEnd);
        if (c.serial) {
            threads.stop();
            Core core = make();
            Edges::start(core, c.before);
            const std::int64_t reportedBefore = reportedOf(core);
            RunEnd end;
            if (utf16) {
                // The channel decodes the chunk and the rest, as on one thread.
                source.unreadUtf16(c.text());
                pacer.due(source.sourceOffset() - from);
                if constexpr (Edges::kLines)
                    end = runLines(source, core, sink, pacer);
                else
                    end = runChunks(source, core, sink, pacer);
            } else {
                pacer.due(work);
                end = runRest(source, core, c, sink, pacer);
            }
            reported += reportedOf(core) - reportedBefore;
            return end;
        }
        reported += c.reported;
        if (utf16) {
            const bool written = wide.write(std::string_view(c.wide.get(), c.wideSize), c.ends);
            c.ends.clear();
            if (!written)
                return RunEnd::SinkFailed;
            if (c.last) {
                pacer.due(work);
                return c.readFailed ? RunEnd::ReadFailed : RunEnd::Done;
            }
        } else {
            handOver<Edges::kLines>(c, sink);
            if (c.last)
                pacer.due(work);
            if constexpr (Edges::kLines) {
                if (!chunkHandedOver(sink))
                    return RunEnd::SinkFailed;
                if (c.last) {
                    if (!sink.end())
                        return RunEnd::SinkFailed;
                    return c.readFailed ? RunEnd::ReadFailed : RunEnd::Done;
                }
            } else {
                if (c.last && !c.readFailed)
                    return sink.end() ? RunEnd::Done : RunEnd::SinkFailed;
                if (!sink.written())
                    return RunEnd::SinkFailed;
                if (c.last)
                    return RunEnd::ReadFailed;
            }
        }
        if constexpr (Edges::kLines) {
            if (stopSignal() != 0)
                return sink.end() ? RunEnd::Stopped : RunEnd::SinkFailed;
            if (pacer.due(work) && !pacer.pauseNow())
                return RunEnd::Stopped;
        } else {
            if (!pacer.step(work) || stopSignal() != 0)
                return RunEnd::Stopped;
        }
        ring->written(k);
    }
}

} // namespace pipeline

// Runs source through cores that make() makes, as runChunks or runLines would with one of them,
// on several threads where the source is large enough (size: what it holds) and the system
// gives them; reported becomes the sum of what the cores' closing lines count.
template<PipelinedCore Core, class Make, class Sink>
RunEnd runPipelined(SourceChannel &source, std::size_t size, Make &&make, Sink &sink, Pacer &pacer,
    std::int64_t &reported, const PipelineShape &shape = {})
{
    pipeline::NoWideTarget none;
    return pipeline::runAll<Core>(source, size, std::forward<Make>(make), sink, none,
        pipeline::ChunkBytes::Form, pacer, reported, shape);
}

// The same for a UTF-16 source that the channel decodes, in that byte order (little: LE): the
// workers convert their chunks, and wide (write(bytes, recordEnds)) takes their outputs in
// UTF-16 as they are; sink, which takes the form and encodes it, takes what one core runs
// where the overlap ends. A channel that has decoded some of the source already goes the way
// of runPipelined.
template<PipelinedCore Core, class Make, class Sink, class Wide>
RunEnd runPipelinedUtf16(SourceChannel &source, std::size_t size, bool little, Make &&make,
    Sink &sink, Wide &wide, Pacer &pacer, std::int64_t &reported, const PipelineShape &shape = {})
{
    if (!source.utf16Undecoded())
        return runPipelined<Core>(
            source, size, std::forward<Make>(make), sink, pacer, reported, shape);
    return pipeline::runAll<Core>(source, size, std::forward<Make>(make), sink, wide,
        little ? pipeline::ChunkBytes::Utf16Le : pipeline::ChunkBytes::Utf16Be, pacer, reported,
        shape);
}

} // namespace quendo
