// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/append_writer.h"

#include "textfiles/write_all.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
    m_owned = m_regular = m_created = false;
    m_buffer.clear();
    m_recordEnds.clear();
    m_tail.reset();
    m_records = 0;
    m_bytes = 0;
    m_writeBack.stop();
    m_error = FileError { name, 0, false, {} };
}

bool AppendWriter::open(const std::string &path, FifoOpen fifo)
{
    reset(path);
    if (path.empty()) {
        m_error.error = ENOENT;
        return false;
    }
    struct stat before
    {
    };
    m_created = ::stat(path.c_str(), &before) != 0 && errno == ENOENT;
    int fd = openForWriting(AT_FDCWD, path.c_str(), O_APPEND | O_CREAT, fifo, m_error.error, 0666);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    m_regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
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
    // A large piece that finds the buffer empty goes out from where it is, up to its last whole
    // record, as the buffer would have sent it.
    if (m_buffer.empty() && bytes.size() >= kDirectPiece && !recordEnds.empty()) {
        const std::size_t whole = recordEnds.back();
        if (!put(bytes.substr(0, whole), recordEnds))
            return false;
        m_buffer.append(bytes.substr(whole));
        return true;
    }
    for (std::size_t end : recordEnds)
        m_recordEnds.push_back(m_buffer.size() + end);
    m_buffer.append(bytes);
    return m_buffer.size() < kBufferSize || flush(false);
}

bool AppendWriter::flush(bool all)
{
    const std::size_t upTo = all || m_recordEnds.empty() ? m_buffer.size() : m_recordEnds.back();
    const bool ok = put(std::string_view(m_buffer).substr(0, upTo), m_recordEnds);
    m_buffer.erase(0, upTo);
    m_recordEnds.clear();
    return ok;
}

// With O_APPEND each write lands at the end of the file as it is then; the file offset after it
// tells where. A piece that continues a record right where the last one ended is known to be
// this writer's; one that does not may have another program's bytes before it.
off_t AppendWriter::noteWritten(std::size_t count, bool endsRecord, std::size_t pastRecord)
{
    if (!m_regular)
        return -1;
    const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
    const off_t start = end - off_t(count);
    if (endsRecord) {
        m_tail.reset();
        if (pastRecord > 0)
            m_tail = Tail { end - off_t(pastRecord), end, end >= 0 };
    } else if (!m_tail) {
        m_tail = Tail { start, end, end >= 0 };
    } else {
        m_tail->known = m_tail->known && end >= 0 && start == m_tail->end;
        m_tail->end = end;
    }
    return end;
}

void AppendWriter::cutTail()
{
    if (!m_tail)
        return;
    struct stat st
    {
    };
    if (m_tail->known && ::fstat(m_fd, &st) == 0 && st.st_size == m_tail->end
        && ::ftruncate(m_fd, m_tail->start) == 0) {
        m_tail.reset();
        return;
    }
    // Another program wrote after it, or between its pieces: cutting would destroy its bytes.
    m_error.partialRecordLeft = true;
}

bool AppendWriter::put(std::string_view bytes, const std::vector<std::size_t> &recordEnds)
{
    if (failed())
        return false;
    auto nextEnd = recordEnds.begin();
    std::size_t done = 0;
    int error = 0;
    off_t end = -1;
    const bool written = writeAll(m_fd, bytes, done, error, [&](std::size_t n) {
        m_bytes += std::uint64_t(n);
        // The records that this write ended, found without a step for each of them.
        const auto past = std::upper_bound(nextEnd, recordEnds.end(), done);
        const bool endsRecord = past != nextEnd;
        m_records += past - nextEnd;
        nextEnd = past;
        end = noteWritten(n, endsRecord, endsRecord ? done - past[-1] : 0);
    });
    if (!written) {
        m_error.error = error;
        if (m_regular)
            cutTail();
        return false;
    }
    // The file this writer opened is synced at its close; a stream it was handed is not.
    if (m_regular && m_owned && done > 0)
        m_writeBack.wrote(m_fd, end >= 0 ? end : ::lseek(m_fd, 0, SEEK_CUR), done);
    return true;
}

bool AppendWriter::close()
{
    if (m_fd < 0)
        return !failed();
    bool ok = flush(true);
    m_writeBack.stop();
    if (m_owned && ::close(m_fd) != 0 && ok) {
        m_error.error = errno;
        ok = false;
    }
    m_fd = -1;
    return ok;
}

bool AppendWriter::closeSynced()
{
    if (m_fd < 0)
        return !failed();
    if (!flush(true))
        return close();
    if (m_owned && m_regular) {
        m_writeBack.stop();
        if (const int error = syncAppended(m_fd, m_created)) {
            m_error.error = error;
            close();
            return false;
        }
    }
    return close();
}

int AppendWriter::release()
{
    if (m_fd < 0 || !flush(true)) {
        close();
        return -1;
    }
    m_writeBack.stop();
    return std::exchange(m_fd, -1);
}

bool AppendWriter::closeAtLastRecord()
{
    if (m_fd >= 0 && !failed()) {
        m_buffer.resize(m_recordEnds.empty() ? 0 : m_recordEnds.back());
        if (flush(true) && m_regular)
            cutTail();
    }
    return close();
}

int syncAppended(int fd, bool created)
{
    if (::fdatasync(fd) != 0 && errno != EINVAL)
        return errno;
    if (!created)
        return 0;
    // The folder that holds the file, which a link may have named from elsewhere.
    std::string folder;
    char path[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), path, sizeof path - 1);
    if (n > 0 && path[0] == '/') {
        folder.assign(path, std::size_t(n));
        folder.resize(std::max<std::size_t>(folder.rfind('/'), 1));
    }
    const int dir
        = folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be read is synced with its whole file system.
    const int rc = dir >= 0 ? ::fsync(dir) : ::syncfs(fd);
    const int error = rc != 0 && errno != EINVAL ? errno : 0;
    if (dir >= 0)
        ::close(dir);
    return error;
}

bool syncAppended(const std::string &path, bool created, FileError &error)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    error = FileError { path, fd < 0 ? errno : syncAppended(fd, created), false, {} };
    if (fd >= 0)
        ::close(fd);
    return error.error == 0;
}

bool appendRecords(const std::string &path, std::string_view bytes,
    const std::vector<std::size_t> &recordEnds, std::size_t &recordsWritten, FileError &error,
    FifoOpen fifo)
{
    AppendWriter writer;
    const bool ok
        = writer.open(path, fifo) && writer.writeRecords(bytes, recordEnds) && writer.close();
    recordsWritten = std::size_t(writer.recordsWritten());
    error = writer.error();
    return ok;
}

} // namespace quendo
