// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/job_output.h"

#include "textfiles/commit_batch.h"
#include "textfiles/record.h"
#include "textfiles/source_encoding.h"
#include "textfiles/write_all.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quendo {

// Empties start even when the path does not call for it, so the question is put once and later
// records never get a start.
std::string takeStart(std::string &start, const std::string &path)
{
    std::string taken = std::exchange(start, {});
    if (taken.empty() || !appendsFromStart(path))
        return {};
    return taken;
}

void putFirst(std::string_view start, std::string &bytes, RecordEnds &recordEnds)
{
    // The ends are offsets into bytes, so they move with it: a start of 2 bytes turns the ends 5
    // and 9 into 7 and 11.
    bytes.insert(0, start);
    for (std::size_t &end : recordEnds)
        end += start.size();
}

bool ReplacingOutput::open(const std::string &path)
{
    m_buffer.reserve(kOutputChunk);
    return m_writer->open(path, m_fifo, m_batch ? m_batch->folders() : nullptr);
}

bool ReplacingOutput::write(std::string_view bytes, const RecordEnds &)
{
    // The start goes through the buffer, so a first large piece cannot take the direct way ahead
    // of it.
    m_buffer.append(std::exchange(m_start, {}));
    if (m_buffer.empty() && bytes.size() >= kDirectPiece)
        return m_writer->write(bytes);
    // True here means held, not written: a failure of these bytes shows at a later write or at
    // finish.
    if (m_buffer.size() + bytes.size() < kOutputChunk) {
        m_buffer.append(bytes);
        return true;
    }
    // What is held goes out first, which keeps the bytes in order when a large piece is then
    // written directly.
    if (!m_buffer.empty() && !m_writer->write(m_buffer))
        return false;
    m_buffer.clear();
    if (bytes.size() >= kOutputChunk)
        return m_writer->write(bytes);
    m_buffer.append(bytes);
    return true;
}

bool ReplacingOutput::finish()
{
    // Needed when write was never called: the start alone is then still written.
    m_buffer.append(std::exchange(m_start, {}));
    if (!m_buffer.empty() && !m_writer->write(m_buffer))
        return false;
    if (!m_batch || !m_writer->replacesFile())
        return m_writer->commit();
    if (!m_writer->finishWrite(false))
        return false;
    m_batch->add(std::move(m_writer));
    // describe still asks m_writer for its error after finish, so the writer moved into the batch
    // needs a successor.
    m_writer = std::make_unique<OverwriteWriter>();
    return true;
}

bool ReplacingOutput::abandon()
{
    m_writer->abort();
    return true;
}

void ReplacingOutput::describe(JobOutcome &outcome) const
{
    outcome.output = JobOutput::Replace;
    outcome.holds = JobHolds::Unchanged;
    outcome.writeError = m_writer->error();
}

bool AppendingOutput::write(std::string_view bytes, const RecordEnds &recordEnds)
{
    // Opened at the first record, so that an empty source leaves no file, as in the window.
    if (!m_writer.isOpen()) {
        // After a failed opening each further write fails here, without trying the path again.
        if (m_writer.failed())
            return false;
        const std::string first = takeStart(m_start, m_path);
        if (!m_writer.open(m_path))
            return false;
        if (!first.empty()) {
            std::string bytesFirst(bytes);
            RecordEnds ends = recordEnds;
            putFirst(first, bytesFirst, ends);
            return m_writer.writeRecords(bytesFirst, ends);
        }
    }
    return m_writer.writeRecords(bytes, recordEnds);
}

bool AppendingOutput::finish()
{
    if (!m_batch || !m_writer.holdsRegularFile())
        return m_writer.closeSynced();
    const std::int64_t records = m_writer.recordsWritten();
    const int fd = m_writer.release();
    if (fd < 0)
        return false;
    m_batch->addAppended(fd, m_path, records);
    return true;
}

void AppendingOutput::describe(JobOutcome &outcome) const
{
    outcome.output = JobOutput::Append;
    outcome.holds = JobHolds::Records;
    outcome.records = m_writer.recordsWritten();
    outcome.writeError = m_writer.error();
}

namespace {

bool missing(const std::string &path)
{
    struct stat st
    {
    };
    // Another failure of stat, such as a folder that cannot be searched, does not count as
    // missing.
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

} // namespace

bool ReopeningAppendOutput::write(std::string_view bytes, const RecordEnds &recordEnds)
{
    std::string withStart;
    RecordEnds endsWithStart;
    if (const std::string start = takeStart(m_start, m_path); !start.empty()) {
        withStart = bytes;
        endsWithStart = recordEnds;
        putFirst(start, withStart, endsWithStart);
        bytes = withStart;
    }
    // Noted before the append, which may create the file: finish needs to know for each path
    // whether it was there, and only the time before its first write can tell.
    if (std::none_of(m_written.begin(), m_written.end(),
            [&](const auto &file) { return file.first == m_path; }))
        m_written.emplace_back(m_path, missing(m_path));
    m_lastWritten = 0;
    const bool ok = appendRecords(m_path, bytes, withStart.empty() ? recordEnds : endsWithStart,
        m_lastWritten, m_error, FifoOpen::FailWithoutReader);
    // Counted even when the append failed, for the records that went in before the failure.
    m_records += std::int64_t(m_lastWritten);
    if (!ok)
        m_failedPath = m_path;
    return ok;
}

bool ReopeningAppendOutput::finish()
{
    for (const auto &[path, created] : m_written)
        if (!syncAppended(path, created, m_error)) {
            m_failedPath = path;
            return false;
        }
    return true;
}

void ReopeningAppendOutput::describe(JobOutcome &outcome) const
{
    outcome.output = JobOutput::Append;
    outcome.holds = JobHolds::Records;
    outcome.records = m_records;
    outcome.writeError = m_error;
}

StreamOutput::StreamOutput(int fd, std::string name)
    : m_fd(fd)
    , m_name(std::move(name))
{
    // The parameter has been moved from by now, so the member is the one to pass.
    m_writer.attach(fd, m_name);
}

bool StreamOutput::write(std::string_view bytes, const RecordEnds &)
{
    return m_writer.write(std::exchange(m_start, {})) && m_writer.write(bytes);
}

void StreamOutput::describe(JobOutcome &outcome) const
{
    outcome.output = m_fd == STDOUT_FILENO ? JobOutput::Stdout : JobOutput::Stream;
    outcome.holds = JobHolds::Stream;
    outcome.records = m_writer.recordsWritten();
    outcome.writeError = m_writer.error();
}

bool StreamOutput::readerGone() const
{
    // EPIPE means that nobody reads the pipe any more; it counts as a reader that left only if the
    // standard output had already taken some bytes.
    return m_fd == STDOUT_FILENO && m_writer.error().error == EPIPE && m_writer.bytesWritten() > 0;
}

bool ChunkOutput::end()
{
    m_buffer += kRecordEnd;
    return flush();
}

bool ChunkOutput::flush()
{
    const bool ok = m_out.write(m_buffer, {});
    m_buffer.clear();
    return ok;
}

bool LineOutput::endRecord()
{
    m_buffer += kRecordEnd;
    // The end lies past the record's CR LF: records of 3 and 4 bytes give the ends 5 and 11.
    m_ends.push_back(m_buffer.size());
    return recordsEnded();
}

bool LineOutput::flush()
{
    const bool ok = m_out.write(m_buffer, m_ends);
    m_buffer.clear();
    // Emptied together with the buffer, even after a failure, as the ends are offsets into it.
    m_ends.clear();
    return ok;
}

} // namespace quendo
