#include "textfiles/append_writer.h"

#include "textfiles/write_all.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

} // namespace

AppendWriter::AppendWriter() = default;

AppendWriter::~AppendWriter()
{
    close();
}

void AppendWriter::reset(const std::string &name)
{
    close();
    m_owned = m_regular = false;
    m_start = 0;
    m_buffer.clear();
    m_recordEnds.clear();
    m_written = m_kept = 0;
    m_records = 0;
    m_error = FileError { name, 0 };
}

bool AppendWriter::open(const std::string &path)
{
    reset(path);
    if (path.empty()) {
        m_error.error = ENOENT;
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error.error = errno;
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        m_regular = true;
        m_start = st.st_size;
    }
    m_fd = fd;
    m_owned = true;
    m_buffer.reserve(kBufferSize);
    return true;
}

void AppendWriter::attach(int fd, const std::string &name)
{
    reset(name);
    m_fd = fd;
    m_buffer.reserve(kBufferSize);
}

bool AppendWriter::writeRecords(std::string_view bytes, const std::vector<std::size_t> &recordEnds)
{
    if (m_fd < 0 || failed())
        return false;
    if (m_buffer.size() + bytes.size() >= kBufferSize) {
        if (!flush())
            return false;
        // A batch as large as the buffer would only be copied through it.
        if (bytes.size() >= kBufferSize)
            return put(bytes, recordEnds);
    }
    for (std::size_t end : recordEnds)
        m_recordEnds.push_back(m_buffer.size() + end);
    m_buffer.append(bytes);
    return true;
}

bool AppendWriter::flush()
{
    bool ok = put(m_buffer, m_recordEnds);
    m_buffer.clear();
    m_recordEnds.clear();
    return ok;
}

bool AppendWriter::put(std::string_view bytes, const std::vector<std::size_t> &recordEnds)
{
    if (failed())
        return false;
    std::size_t written = 0;
    int error = 0;
    const bool ok = writeAll(m_fd, bytes, written, error);
    const auto whole
        = ok ? recordEnds.end() : std::upper_bound(recordEnds.begin(), recordEnds.end(), written);
    if (whole != recordEnds.begin())
        m_kept = m_written + whole[-1];
    m_records += whole - recordEnds.begin();
    m_written += written;
    if (ok)
        return true;
    m_error.error = error;
    if (m_regular && ::ftruncate(m_fd, m_start + static_cast<off_t>(m_kept)) != 0) {
        // The failure already reported is the one that matters.
    }
    return false;
}

bool AppendWriter::close()
{
    if (m_fd < 0)
        return !failed();
    bool ok = flush();
    if (m_owned && ::close(m_fd) != 0 && ok) {
        m_error.error = errno;
        ok = false;
    }
    m_fd = -1;
    return ok;
}

bool AppendWriter::closeAtLastRecord()
{
    if (m_fd >= 0 && !failed()) {
        m_buffer.resize(m_recordEnds.empty() ? 0 : m_recordEnds.back());
        if (flush() && m_regular && m_written > m_kept
            && ::ftruncate(m_fd, m_start + static_cast<off_t>(m_kept)) != 0)
            m_error.error = errno;
    }
    return close();
}

bool appendRecords(const std::string &path, std::string_view bytes,
    const std::vector<std::size_t> &recordEnds, std::size_t &recordsWritten, FileError &error)
{
    AppendWriter writer;
    const bool ok = writer.open(path) && writer.writeRecords(bytes, recordEnds) && writer.close();
    recordsWritten = std::size_t(writer.recordsWritten());
    error = writer.error();
    return ok;
}

} // namespace quendo
