#pragma once
// Writing the destination. Every write is a record: the text followed by CR LF.
//
// Overwrite mode never leaves an emptied or half-written file: the content goes to a temporary
// file beside the destination, which takes the destination's place only once all of it is
// written and on disk. Append mode adds records after the present content; when a write fails
// the file is cut back to its last whole record.
#include "textfiles/file_errors.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

inline constexpr std::string_view kRecordEnd = "\r\n";

// Writes all of bytes to fd, going on after short writes; on failure, written tells how many
// went out and error why (a write that takes nothing counts as a full disk).
bool writeAll(int fd, std::string_view bytes, std::size_t &written, int &error);

class OverwriteWriter
{
public:
    OverwriteWriter() = default;
    ~OverwriteWriter();
    OverwriteWriter(const OverwriteWriter &) = delete;
    OverwriteWriter &operator=(const OverwriteWriter &) = delete;

    // Also removes the temporaries that writers of the same destination, since killed, left
    // beside it.
    bool open(const std::string &path);
    bool write(std::string_view bytes);
    // Puts the new content in the destination's place; on failure the earlier file stays.
    bool commit();
    // Drops the new content; the earlier file stays as it was.
    void abort();
    const FileError &error() const { return m_error; }

private:
    bool fail(int error);

    int m_fd = -1;
    bool m_direct = false; // a device or FIFO: written in place, it cannot be replaced
    std::string m_target;
    std::string m_temp;
    FileError m_error;
};

// Overwrite mode for one record: the destination becomes text followed by CR LF.
bool writeRecordOverwrite(const std::string &path, std::string_view text, FileError &error);

// Append mode for a batch of records: bytes holds them one after another (each with its CR LF)
// and recordEnds the offset just past each one. Reports in recordsWritten how many were added
// whole; on failure nothing of a later record stays in the file.
bool appendRecords(const std::string &path, std::string_view bytes,
    const std::vector<std::size_t> &recordEnds, std::size_t &recordsWritten, FileError &error);

// True when both paths name one existing file (the same path, another spelling, a symbolic or
// a hard link).
bool sameFile(const std::string &a, const std::string &b);

} // namespace quendo
