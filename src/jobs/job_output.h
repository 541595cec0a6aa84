// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where a run's result goes, for both programs: the all-or-nothing rewrite of a file, records
// appended to one, or a stream; and the sinks that feed them from the run driver.
#include "jobs/job_outcome.h"
#include "textfiles/append_writer.h"
#include "textfiles/file_errors.h"
#include "textfiles/overwrite_writer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quendo {

class CommitBatch;

// Output gathered before a write, and the longest piece of a line held at once.
inline constexpr std::size_t kOutputChunk = 1 << 20;
// Records gathered before a write, so that a file of empty lines keeps few offsets.
inline constexpr std::size_t kRecordsPerWrite = 1 << 16;

// The offset just past each record that ends within a piece of output.
using RecordEnds = std::vector<std::size_t>;

// What goes first into an appended destination: start (the byte-order mark) when the run
// writes the file at path from its start, never into the middle of one that it appends to.
// Taken before the first record's write, to which it belongs: start is empty from then on.
std::string takeStart(std::string &start, const std::string &path);

// Puts start before bytes, whose record ends move with them.
void putFirst(std::string_view start, std::string &bytes, RecordEnds &recordEnds);

class Output
{
public:
    virtual ~Output() = default;
    // What goes first when the destination is written from its start (the byte-order mark).
    void setStart(std::string_view start) { m_start = start; }
    // recordEnds: the offset just past each record that ends within bytes.
    virtual bool write(std::string_view bytes, const RecordEnds &recordEnds) = 0;
    // All is written: the destination takes its new content.
    virtual bool finish() = 0;
    // The source failed: the destination keeps what its mode keeps. False on a write failure.
    virtual bool abandon() = 0;
    // Where the output went, what the destination took and why it took no more.
    virtual void describe(JobOutcome &outcome) const = 0;
    // The write failed because the reader of the standard output went away after taking some
    // of it (head, a pager closed early); a reader gone before the first byte stays an error.
    virtual bool readerGone() const { return false; }

protected:
    std::string m_start;
};

// The all-or-nothing rewrite of a file. batch: where the file waits to be put in place with
// others; none puts it in place at finish().
class ReplacingOutput final : public Output
{
public:
    explicit ReplacingOutput(CommitBatch *batch, FifoOpen fifo = FifoOpen::WaitForReader)
        : m_batch(batch)
        , m_fifo(fifo)
    {
    }
    bool open(const std::string &path);
    bool write(std::string_view bytes, const RecordEnds &) override;
    bool finish() override;
    bool abandon() override;
    void describe(JobOutcome &outcome) const override;

private:
    CommitBatch *m_batch;
    FifoOpen m_fifo;
    std::string m_buffer;
    std::unique_ptr<OverwriteWriter> m_writer = std::make_unique<OverwriteWriter>();
};

// Records added after a file's present content.
class AppendingOutput final : public Output
{
public:
    AppendingOutput(std::string path, CommitBatch *batch)
        : m_path(std::move(path))
        , m_batch(batch)
    {
    }
    bool write(std::string_view bytes, const RecordEnds &recordEnds) override;
    // Done once the records are on disk; in a batch, with the batch's other files.
    bool finish() override;
    // Only whole records stay: a source that failed within a line leaves none of it.
    bool abandon() override { return m_writer.closeAtLastRecord(); }
    void describe(JobOutcome &outcome) const override;

private:
    std::string m_path;
    CommitBatch *m_batch;
    AppendWriter m_writer;
};

// Records appended to the file that the destination names at each write, opened for that write
// alone: the window's field may name another file between two writes. Every file written is put
// on disk at finish(). A FIFO that no program reads fails at once.
class ReopeningAppendOutput final : public Output
{
public:
    // The file that the next write appends to.
    void setPath(std::string path) { m_path = std::move(path); }
    bool write(std::string_view bytes, const RecordEnds &recordEnds) override;
    bool finish() override;
    // Each write left only whole records behind.
    bool abandon() override { return true; }
    void describe(JobOutcome &outcome) const override;

    // The records that the last write added.
    std::size_t lastWritten() const { return m_lastWritten; }
    // The file of the last failure.
    const std::string &failedPath() const { return m_failedPath; }

private:
    std::string m_path;
    std::size_t m_lastWritten = 0;
    std::int64_t m_records = 0;
    FileError m_error;
    std::string m_failedPath;
    // The files written, and whether each was missing before.
    std::vector<std::pair<std::string, bool>> m_written;
};

// A stream: the standard output for "-", or the open descriptor that the destination names,
// written where it stands (at its end where it was opened for appending), never replaced.
class StreamOutput final : public Output
{
public:
    StreamOutput(int fd, std::string name);
    bool write(std::string_view bytes, const RecordEnds &) override;
    bool finish() override { return m_writer.close(); }
    bool abandon() override { return m_writer.close(); }
    void describe(JobOutcome &outcome) const override;
    bool readerGone() const override;

private:
    int m_fd;
    std::string m_name;
    AppendWriter m_writer;
};

// The whole-text operations' sink: output gathered up to kOutputChunk bytes before a write; the
// end adds the record's CR LF.
class ChunkOutput
{
public:
    explicit ChunkOutput(Output &out)
        : m_out(out)
    {
    }
    std::string &out() { return m_buffer; }
    bool written() { return m_buffer.size() < kOutputChunk || flush(); }
    bool end();

private:
    bool flush();

    Output &m_out;
    std::string m_buffer;
};

// The line-wise operations' sink: records gathered up to kOutputChunk bytes or
// kRecordsPerWrite records before a write.
class LineOutput
{
public:
    explicit LineOutput(Output &out)
        : m_out(out)
    {
    }
    std::string &out() { return m_buffer; }
    void lineRead(std::string_view) { }
    bool partWritten() { return m_buffer.size() < kOutputChunk || flush(); }
    bool endRecord();
    // Records put in out() whole, each end in recordEnds(); recordsEnded() after them.
    RecordEnds &recordEnds() { return m_ends; }
    bool recordsEnded()
    {
        return (m_buffer.size() < kOutputChunk && m_ends.size() < kRecordsPerWrite) || flush();
    }
    void dropLine() { m_buffer.resize(m_ends.empty() ? 0 : m_ends.back()); }
    bool end() { return m_buffer.empty() || flush(); }
    // A chunk's whole records, handed over in out() by several threads' run: written at once,
    // since gathering them behind the last chunk's would copy them.
    bool chunkHandedOver() { return m_buffer.empty() || flush(); }

private:
    bool flush();

    Output &m_out;
    std::string m_buffer;
    RecordEnds m_ends;
};

} // namespace quendo
