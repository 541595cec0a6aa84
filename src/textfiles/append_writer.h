// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Append mode as a stream: bytes go after the destination's present content through a buffer,
// and a record may arrive in pieces of any size. The buffer goes out up to its last whole
// record, so a write ends inside a record only for a record longer than the buffer. When a
// write fails, what this writer wrote of its last record is cut from a regular file, so that no
// part of a record stays behind; never what another program appended meanwhile. Where that
// cannot be told apart, nothing is cut and the error says so.
#include "textfiles/file_errors.h"
#include "textfiles/write_all.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quendo {

class AppendWriter
{
public:
    AppendWriter();
    ~AppendWriter();
    AppendWriter(const AppendWriter &) = delete;
    AppendWriter &operator=(const AppendWriter &) = delete;

    // Opens path for appending, creating it when missing.
    bool open(const std::string &path, FifoOpen fifo = FifoOpen::WaitForReader);
    // Writes to an already open descriptor, which the writer neither closes nor cuts back.
    void attach(int fd, const std::string &name);
    // Adds bytes to the current record. False once a write has failed.
    bool write(std::string_view bytes) { return writeRecords(bytes, {}); }
    // Like write, with recordEnds the offsets in bytes just past each record that ends there
    // (as appendRecords takes them); what follows the last one begins the next record.
    bool writeRecords(std::string_view bytes, const std::vector<std::size_t> &recordEnds);
    // Writes out what is buffered and closes. False when any write failed.
    bool close();
    // Like close, once what was appended is on disk, and the file's name in its folder where
    // this writer made the file.
    bool closeSynced();
    // Writes out what is buffered and hands the descriptor over to the caller, who syncs and
    // closes it; -1 when any write failed.
    int release();
    // Closes without the record begun last, which will never be finished: what is buffered of
    // it is dropped and what reached a regular file is cut back. False when any write failed.
    bool closeAtLastRecord();

    bool isOpen() const { return m_fd >= 0; }
    // A regular file that this writer opened, which release can hand over.
    bool holdsRegularFile() const { return m_fd >= 0 && m_owned && m_regular; }
    bool failed() const { return m_error.error != 0; }
    const FileError &error() const { return m_error; }
    // Whole records that reached the file; after a failure, the ones that were kept.
    std::int64_t recordsWritten() const { return m_records; }
    // Bytes that reached the destination, whole records or not.
    std::uint64_t bytesWritten() const { return m_bytes; }

private:
    // Where in the file this writer's bytes past its last whole record lie.
    struct Tail
    {
        off_t start;
        off_t end;
        bool known; // false once another program's bytes may lie between its pieces
    };

    void reset(const std::string &name);
    // Writes the buffer up to its last whole record, or all of it when all is set or when no
    // record ends in it.
    bool flush(bool all);
    bool put(std::string_view bytes, const std::vector<std::size_t> &recordEnds);
    // The file's end after the write, -1 where it is not told.
    off_t noteWritten(std::size_t count, bool endsRecord, std::size_t pastRecord);
    void cutTail();

    int m_fd = -1;
    bool m_owned = false;
    bool m_regular = false;
    bool m_created = false; // the file was missing when it was opened
    std::string m_buffer;
    std::vector<std::size_t> m_recordEnds; // within m_buffer
    std::optional<Tail> m_tail;
    std::int64_t m_records = 0;
    std::uint64_t m_bytes = 0;
    WriteBackThread m_writeBack;
    FileError m_error;
};

// Puts on disk what was appended to fd, a regular file made by the writer where created is set,
// and then its name in its folder too. Returns 0 or the errno that failed.
int syncAppended(int fd, bool created);
// The same for the file that path names, as a run that appended to it in several calls ends.
bool syncAppended(const std::string &path, bool created, FileError &error);

// Append mode for a batch of records: bytes holds them one after another (each with its CR LF)
// and recordEnds the offset just past each one. Reports in recordsWritten how many were added
// whole; on failure nothing of a later record stays in the file.
bool appendRecords(const std::string &path, std::string_view bytes,
    const std::vector<std::size_t> &recordEnds, std::size_t &recordsWritten, FileError &error,
    FifoOpen fifo = FifoOpen::WaitForReader);

} // namespace quendo
