// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/line_batches.h"

#include "textfiles/record.h"

namespace quendo {

// Gathers lines and their records in memory and passes them on a batch at a time. endRecord()
// closes a line by moving both start offsets past it; handOver() swaps the filled buffers with the
// shown ones, writes them and tells the face how much was taken. Call handOver() between lines,
// since a line begun but not ended would move with the batch.
LineBatches::LineBatches(
    Face &face, std::string_view start, std::string_view previewEnd, std::int64_t previewLimit)
    : m_face(face)
    , m_previewEnd(previewEnd)
    , m_previewLimit(previewLimit)
{
    m_output.setStart(start);
}

bool LineBatches::endRecord()
{
    // Both views point into the buffers, so their bytes are used before the appends below, which
    // may reallocate.
    const std::string_view record(
        m_destBytes.data() + m_recordStart, m_destBytes.size() - m_recordStart);
    const std::string_view asRead(
        m_sourceView.data() + m_lineStart, m_sourceView.size() - m_lineStart);
    if (m_handled <= m_previewLimit)
        m_previewView.append(record).append(m_previewEnd);
    // handOver() steps back by these sizes: with m_lineStart 12, a two-byte record end and
    // m_lastLine 4, the last line begins at 6.
    m_lastRecord = record.size();
    m_lastLine = asRead.size();
    m_sourceView.append(kRecordEnd);
    m_destBytes.append(kRecordEnd);
    m_sourceEnds.push_back(m_sourceView.size());
    m_destEnds.push_back(m_destBytes.size());
    // Pushed even when no preview was added, so that one index serves all three lists of ends.
    m_previewEnds.push_back(m_previewView.size());
    m_recordStart = m_destBytes.size();
    m_lineStart = m_sourceView.size();
    ++m_handled;
    return true;
}

void LineBatches::dropLine()
{
    m_destBytes.resize(m_recordStart);
    m_sourceView.resize(m_lineStart);
}

bool LineBatches::end()
{
    if (!handOver())
        return false;
    const bool synced = m_writeTo->finish();
    if (!synced)
        tellWriteFailure();
    return synced;
}

bool LineBatches::handOver()
{
    if (m_destEnds.empty())
        return true;
    // The batch moves to the buffers that the face reads until the next hand-over; the others,
    // emptied, keep their room for the next batch.
    m_shownSource.swap(m_sourceView);
    m_shownDest.swap(m_destBytes);
    m_shownPreview.swap(m_previewView);
    m_sourceView.clear();
    m_destBytes.clear();
    m_previewView.clear();
    // The last line handled is taken once per hand-over rather than copied line by line.
    m_face.lastLine(std::string_view(m_shownSource)
                        .substr(m_lineStart - kRecordEnd.size() - m_lastLine, m_lastLine),
        std::string_view(m_shownDest)
            .substr(m_recordStart - kRecordEnd.size() - m_lastRecord, m_lastRecord));
    m_output.setPath(m_destination);
    const bool ok = m_writeTo->write(m_shownDest, m_destEnds);
    // A failed write may still have taken some records: with 3 of 5 written, the face gets the
    // lines up to m_sourceEnds[2].
    const std::size_t written = m_output.lastWritten();
    m_done += std::int64_t(written);
    m_face.taken(written,
        written > 0 ? std::string_view(m_shownSource).substr(0, m_sourceEnds[written - 1])
                    : std::string_view(),
        written > 0 ? std::string_view(m_shownPreview).substr(0, m_previewEnds[written - 1])
                    : std::string_view(),
        m_done);
    // Records that a failed write left out are dropped here too, not kept for another try.
    m_sourceEnds.clear();
    m_destEnds.clear();
    m_previewEnds.clear();
    m_recordStart = m_lineStart = 0;
    if (!ok)
        tellWriteFailure();
    return ok;
}

void LineBatches::tellWriteFailure()
{
    JobOutcome outcome;
    outcome.end = JobEnd::WriteFailed;
    m_output.describe(outcome);
    m_face.writeFailed(outcome, m_output.failedPath());
}

} // namespace quendo
