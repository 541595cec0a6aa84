#pragma once
// Overwrite mode never leaves an emptied or half-written file: the content goes to a temporary
// file beside the destination, which takes the destination's place only once all of it is
// written and on disk.
#include "textfiles/file_errors.h"

#include <string>
#include <string_view>

namespace quendo {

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

} // namespace quendo
