// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/source_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quendo {
namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}

thread_local std::unique_ptr<char[], SourceChannel::PageAligned> SourceChannel::t_spareBuffer;

SourceChannel::SourceChannel() = default;

SourceChannel::~SourceChannel()
{
    close();
    if (!t_spareBuffer)
        t_spareBuffer = std::move(m_buffer);
}

bool SourceChannel::open(const std::string &path)
{
    close();
    m_error = FileError { path, 0, false, {} };
    // Non-blocking only for the open itself, so that a FIFO without a writer cannot hang it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error.error = errno;
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        m_error.error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return false;
    }
    m_sizeHint = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    m_fileType = st.st_mode & S_IFMT;
    m_identity = FileIdentity { st.st_dev, st.st_ino, {} };
    // A regular file's reads never heed O_NONBLOCK; a FIFO's or a device's would.
    if (!S_ISREG(st.st_mode))
        if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_owned = true;
    return true;
}

void SourceChannel::attach(int fd, const std::string &name)
{
    close();
    m_error = FileError { name, 0, false, {} };
    m_fd = fd;
    m_owned = false;
}

void SourceChannel::close()
{
    if (m_fd >= 0 && m_owned)
        ::close(m_fd);
    m_fd = -1;
    m_pos = m_len = m_offset = 0;
    m_eof = false;
    m_skipLf = false;
    m_sizeHint = 0;
    m_fileType = 0;
    m_identity.reset();
    m_decoder.reset();
    m_raw.clear();
    m_rawPos = 0;
    m_rawEnd = false;
    m_sourceDecoded = m_sourceAtBuffer = m_sourceAtEnd = 0;
}

void SourceChannel::decodeUtf16(bool little)
{
    m_decoder = std::make_unique<Utf16Decoder>(little);
    // What is buffered is the source's own bytes: they are read again, through the decoder.
    m_raw.assign(m_buffer ? m_buffer.get() + m_pos : "", m_len - m_pos);
    m_rawPos = 0;
    m_rawEnd = m_eof;
    m_offset += m_pos;
    m_len = m_pos = 0;
    m_eof = false;
    m_sourceDecoded = m_sourceAtBuffer = m_sourceAtEnd = m_offset;
}

std::size_t SourceChannel::decodeFile(char *to, std::size_t count)
{
    // A piece of the source whose form fits in count bytes.
    const std::size_t piece = (count - std::min(count, Utf16Decoder::room(0))) / 3 * 2;
    while (piece > 0) {
        if (m_rawPos < m_raw.size()) {
            const std::string_view bytes = std::string_view(m_raw).substr(
                m_rawPos, std::min(piece, m_raw.size() - m_rawPos));
            const char *end = m_decoder->decode(bytes, to);
            m_rawPos += bytes.size();
            m_sourceDecoded += bytes.size();
            if (m_rawPos == m_raw.size()) {
                m_raw.clear();
                m_rawPos = 0;
            }
            if (end != to)
                return std::size_t(end - to);
            continue;
        }
        if (m_rawEnd) {
            if (const std::size_t n = std::size_t(m_decoder->finish(to) - to); n > 0)
                return n;
            break;
        }
        m_raw.resize(piece);
        const ssize_t n = ::read(m_fd, m_raw.data(), piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_raw.clear();
            m_error.error = errno;
            break;
        }
        m_raw.resize(std::size_t(n));
        m_rawEnd = n == 0;
    }
    m_eof = true;
    m_skipLf = false;
    return 0;
}

std::size_t SourceChannel::readUtf16Into(char *to, std::size_t count)
{
    std::size_t n = 0;
    if (m_rawPos < m_raw.size()) {
        n = std::min(count, m_raw.size() - m_rawPos);
        std::memcpy(to, m_raw.data() + m_rawPos, n);
        m_rawPos += n;
        if (m_rawPos == m_raw.size()) {
            m_raw.clear();
            m_rawPos = 0;
        }
    } else {
        while (count > 0 && !m_rawEnd && !m_eof) {
            const ssize_t got = ::read(m_fd, to, count);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // As a decoded read's error: the source ends there, what waits in the decoder
                // never handed out.
                m_error.error = errno;
                m_eof = true;
            }
            m_rawEnd = got <= 0;
            n = got > 0 ? std::size_t(got) : 0;
            break;
        }
    }
    // The file's bytes taken count as read, none of them buffered.
    m_sourceDecoded += n;
    m_sourceAtBuffer = m_sourceAtEnd = m_sourceDecoded;
    return n;
}

void SourceChannel::unreadUtf16(std::string_view bytes)
{
    m_raw.insert(m_rawPos, bytes.data(), bytes.size());
    m_sourceDecoded -= bytes.size();
    m_sourceAtBuffer = m_sourceAtEnd = m_sourceDecoded;
}

bool SourceChannel::fill()
{
    while (m_pos >= m_len) {
        if (m_fd < 0 || m_eof)
            return false;
        // Left uninitialised: a small file touches only the pages that it fills.
        if (!m_buffer)
            m_buffer = t_spareBuffer
                ? std::move(t_spareBuffer)
                : decltype(m_buffer)(new (std::align_val_t(4096)) char[kBufferSize]);
        m_offset += m_len;
        m_pos = 0;
        m_sourceAtBuffer = m_sourceDecoded;
        m_len = readFile(m_buffer.get(), kBufferSize);
        m_sourceAtEnd = m_sourceDecoded;
        if (m_len == 0)
            return false;
        if (m_skipLf) {
            m_skipLf = false;
            if (m_buffer[0] == '\n')
                m_pos = 1;
        }
    }
    return true;
}

std::size_t SourceChannel::readFile(char *to, std::size_t count)
{
    if (m_decoder)
        return decodeFile(to, count);
    for (;;) {
        const ssize_t n = ::read(m_fd, to, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n < 0)
            m_error.error = errno;
        m_eof = true;
        m_skipLf = false;
        return 0;
    }
}

std::string_view SourceChannel::buffered()
{
    if (!fill())
        return {};
    return std::string_view(m_buffer.get() + m_pos, m_len - m_pos);
}

std::string_view SourceChannel::peek(std::size_t count)
{
    if (!fill())
        return {};
    count = std::min(count, kBufferSize);
    if (m_len - m_pos < count && m_pos > 0) {
        m_sourceAtBuffer = sourceOffset();
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_len - m_pos);
        m_offset += m_pos;
        m_len -= m_pos;
        m_pos = 0;
    }
    // A decoded piece needs room for its form.
    while (m_decoder && m_len - m_pos < count && !m_eof
        && kBufferSize - m_len >= Utf16Decoder::room(64)) {
        const std::size_t n = decodeFile(m_buffer.get() + m_len, kBufferSize - m_len);
        if (n == 0)
            break;
        m_len += n;
        m_sourceAtEnd = m_sourceDecoded;
    }
    while (!m_decoder && m_len - m_pos < count && !m_eof) {
        const ssize_t n = ::read(m_fd, m_buffer.get() + m_len, kBufferSize - m_len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // What is buffered is still handed out; the next fill meets the end or the error.
            if (n < 0)
                m_error.error = errno;
            m_eof = true;
            break;
        }
        m_len += static_cast<std::size_t>(n);
    }
    return std::string_view(m_buffer.get() + m_pos, m_len - m_pos);
}

std::size_t SourceChannel::readInto(char *to, std::size_t count)
{
    if (count == 0)
        return 0;
    if (m_pos < m_len) {
        const std::size_t n = std::min(count, m_len - m_pos);
        std::memcpy(to, m_buffer.get() + m_pos, n);
        m_pos += n;
        return n;
    }
    // A UTF-16 source's form goes through the buffer: the file holds other bytes.
    if (m_decoder) {
        if (!fill())
            return 0;
        return readInto(to, count);
    }
    while (m_fd >= 0 && !m_eof) {
        std::size_t taken = readFile(to, count);
        if (taken == 0)
            return 0;
        // Counted as bytes before the buffer, which stays empty.
        m_offset += taken;
        if (std::exchange(m_skipLf, false) && to[0] == '\n') {
            std::memmove(to, to + 1, --taken);
            if (taken == 0)
                continue;
        }
        return taken;
    }
    return 0;
}

bool SourceChannel::readLinePart(std::string &part, std::size_t maxBytes)
{
    bool ended = false;
    while (maxBytes > 0 && !ended) {
        const std::string_view piece = takeLinePart(maxBytes, ended);
        if (piece.empty() && !ended)
            return false;
        part.append(piece);
        maxBytes -= piece.size();
    }
    // The LF of a CR LF split between two reads is consumed with its line, so that the bytes
    // consumed are the line and its end.
    if (ended)
        fill();
    return ended;
}

void SourceChannel::readLine(std::string &line)
{
    line.clear();
    readLinePart(line, std::string::npos);
}

} // namespace quendo
