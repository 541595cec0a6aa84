// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The line-wise sink of a run that hands its work on in batches, as the window's runs do: the
// records for the destination, the lines as read and a preview of the records, gathered between
// two hand-overs. At each hand-over the records are appended to the destination named then, and
// the face is shown what the destination took, so that the program and the file show what they
// would after handling every line one at a time. Nothing here reaches the program but the face.
// The run and its hand-overs go on the job's thread; what the face is given stays as it is
// until the next hand-over, so that the program can show it from its own thread meanwhile.
#include "jobs/encoded_output.h"
#include "jobs/job_outcome.h"
#include "jobs/job_output.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendo {

class LineBatches
{
public:
    // What the program shows of the run.
    class Face
    {
    public:
        virtual ~Face() = default;
        // The last line handled, as read and as its record's text, before a batch is written.
        virtual void lastLine(std::string_view asRead, std::string_view record) = 0;
        // The written first lines of the batch, as read and as previewed, each with its end;
        // done: the records written in all.
        virtual void taken(std::size_t written, std::string_view asRead, std::string_view preview,
            std::int64_t done)
            = 0;
        // A write, or putting the files on disk at the end, failed at path.
        virtual void writeFailed(const JobOutcome &outcome, const std::string &path) = 0;
    };

    // start: the byte-order mark owed to a destination that the run starts; previewEnd follows
    // each record's text in the preview, which stops after previewLimit lines.
    LineBatches(
        Face &face, std::string_view start, std::string_view previewEnd, std::int64_t previewLimit);

    // The records go to the destination in UTF-16, from their UTF-8 form read from source.
    void writeUtf16(bool little, const SourceChannel &source)
    {
        m_writeTo = &m_utf16.emplace(m_output, little, source);
    }

    // The destination of the next hand-over.
    void setDestination(std::string path) { m_destination = std::move(path); }
    const std::string &destination() const { return m_destination; }

    std::string &out() { return m_destBytes; }
    void lineRead(std::string_view part) { m_sourceView.append(part); }
    bool partWritten() { return true; }
    bool endRecord();
    void dropLine();
    // Done once the appended records are on disk, with the names of the files the run made.
    bool end();

    // Writes the gathered records and shows the gathered lines. False after a failed write,
    // which the face has been told of.
    bool handOver();
    std::int64_t done() const { return m_done; }

private:
    void tellWriteFailure();

    Face &m_face;
    ReopeningAppendOutput m_output;
    std::optional<Utf16Output> m_utf16;
    Output *m_writeTo = &m_output;
    std::string_view m_previewEnd;
    std::int64_t m_previewLimit;
    std::string m_destination;
    std::string m_sourceView, m_destBytes, m_previewView;
    RecordEnds m_sourceEnds, m_destEnds, m_previewEnds;
    // What the face was given at the last hand-over: the batch before, kept for the face.
    std::string m_shownSource, m_shownDest, m_shownPreview;
    std::size_t m_recordStart = 0, m_lineStart = 0; // of the line being handled
    std::size_t m_lastRecord = 0, m_lastLine = 0; // the sizes of the last line handled
    std::int64_t m_handled = 0;
    std::int64_t m_done = 0;
};

} // namespace quendo
