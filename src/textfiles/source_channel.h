// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one channel through which the source is read, as bytes. A line ends at CR, which is not
// part of it; an LF right after that CR is consumed with it. Any other LF is an ordinary byte.
#include "textfiles/file_errors.h"
#include "textfiles/same_file.h"
#include "textfiles/utf16.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

class SourceChannel
{
public:
    SourceChannel();
    ~SourceChannel();
    SourceChannel(const SourceChannel &) = delete;
    SourceChannel &operator=(const SourceChannel &) = delete;

    // Opens path for reading at its start. A folder is refused (EISDIR). "-" is not special here.
    bool open(const std::string &path);
    // Reads from an already open descriptor, which the channel does not close.
    void attach(int fd, const std::string &name);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // True when no byte is left. A read error also ends the source; failed() then tells.
    bool atEnd() { return m_pos >= m_len && !fill(); }
    // Appends to part at most maxBytes of the current line. Returns true when the line's end
    // was consumed, false when maxBytes were taken or the source ended first.
    bool readLinePart(std::string &part, std::size_t maxBytes);
    // Replaces line with the whole next line.
    void readLine(std::string &line);
    // The next piece of the current line, without copying: a view into the channel's buffer,
    // valid until the channel is used again, of at most what is buffered. ended tells whether
    // the line's end was consumed (an LF after its CR may be consumed only by the next use).
    // Empty and not ended at the end of the source.
    std::string_view linePart(bool &ended) { return takeLinePart(std::string::npos, ended); }
    // The bytes buffered ahead, refilled when empty; empty only at the end of the source.
    std::string_view buffered();
    // The bytes ahead without taking them: at least count of them (count at most 1 MiB) unless
    // the source ends first. For a look at a source's beginning, which a pipe gives only once.
    std::string_view peek(std::size_t count);
    void consume(std::size_t count) { m_pos += count; }
    // Takes the next bytes into to, at most count of them: what is buffered first, then
    // straight from the file, with no copy through the buffer. 0 only at the end of the
    // source or on a read error (failed() then tells).
    std::size_t readInto(char *to, std::size_t count);
    // Consumes count bytes that end at a line's end: when the last of them is a CR, an LF right
    // after it, here or at the start of the next read, is consumed as that line's end.
    void consumeLines(std::size_t count)
    {
        m_pos += count;
        if (count == 0 || m_buffer[m_pos - 1] != '\r')
            return;
        if (m_pos < m_len) {
            if (m_buffer[m_pos] == '\n')
                ++m_pos;
        } else {
            m_skipLf = true;
        }
    }

    // From here on the source is UTF-16 in that byte order, and the channel hands out its
    // UTF-8 form (utf16.h): lines, their ends and every offset are the form's. What is buffered
    // already is decoded too.
    void decodeUtf16(bool little);
    // The value of the source's last odd byte, which the form holds as kOddByte; nullopt until
    // the end of a UTF-16 source with one has been read.
    std::optional<unsigned char> oddByte() const
    {
        return m_decoder ? m_decoder->oddByte() : std::nullopt;
    }

    // A UTF-16 source of which no form has been read yet, not even to look at: its own bytes can
    // be taken, undecoded, by readUtf16Into.
    bool utf16Undecoded() const { return m_decoder && m_len == 0 && !m_eof; }
    // Takes the source's own next bytes into to, at most count of them, while utf16Undecoded()
    // held before the first of these calls. 0 only at the end of the source or on a read error.
    std::size_t readUtf16Into(char *to, std::size_t count);
    // Gives back the bytes that readUtf16Into took last, ahead of what it has not taken: the
    // source is decoded from their start on, as if they had never been taken.
    void unreadUtf16(std::string_view bytes);

    bool failed() const { return m_error.error != 0; }
    const FileError &error() const { return m_error; }
    // The file's size when it was opened, or 0 when it has none (a FIFO, a device).
    std::size_t sizeHint() const { return m_sizeHint; }
    // The type bits (S_IFMT) of the file opened; 0 for a descriptor attached.
    unsigned fileType() const { return m_fileType; }
    // The file opened, as it was found at its opening; nothing for a descriptor attached.
    const std::optional<FileIdentity> &identity() const { return m_identity; }
    // Bytes handed out so far.
    std::size_t offset() const { return m_offset + m_pos; }
    // Bytes of the file that what was handed out so far came from: offset() but for a UTF-16
    // source, whose form is spread evenly over the bytes it was decoded from, a buffer at a
    // time; all of the file once its end is reached.
    std::size_t sourceOffset() const
    {
        if (!m_decoder)
            return offset();
        if (m_len == 0)
            return m_sourceAtBuffer;
        return m_sourceAtBuffer + (m_sourceAtEnd - m_sourceAtBuffer) * m_pos / m_len;
    }

private:
    bool fill();
    // One read from the file into to, going on after EINTR; 0 at its end or on an error, which
    // ends the source.
    std::size_t readFile(char *to, std::size_t count);
    // The same for a UTF-16 source: its form, of at most count bytes.
    std::size_t decodeFile(char *to, std::size_t count);
    // Inline: the line-wise operations call it for every line.
    std::string_view takeLinePart(std::size_t maxBytes, bool &ended)
    {
        ended = false;
        if (maxBytes == 0 || atEnd())
            return {};
        const char *start = m_buffer.get() + m_pos;
        const std::size_t avail = std::min(m_len - m_pos, maxBytes);
        const void *cr = std::memchr(start, '\r', avail);
        if (!cr) {
            m_pos += avail;
            return { start, avail };
        }
        const std::size_t n = static_cast<std::size_t>(static_cast<const char *>(cr) - start);
        m_pos += n + 1;
        ended = true;
        if (m_pos < m_len) {
            if (m_buffer[m_pos] == '\n')
                ++m_pos;
        } else {
            m_skipLf = true;
        }
        return { start, n };
    }

    int m_fd = -1;
    bool m_owned = false;
    // Page-aligned: the kernel copies into an aligned buffer several times faster.
    struct PageAligned
    {
        void operator()(char *p) const { ::operator delete[](p, std::align_val_t(4096)); }
    };
    std::unique_ptr<char[], PageAligned> m_buffer;
    // The buffer of the last channel closed on this thread, for the next one: a batch of small
    // files then maps and faults in no fresh megabyte per file.
    static thread_local std::unique_ptr<char[], PageAligned> t_spareBuffer;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    std::size_t m_offset = 0; // bytes before the buffer's start
    bool m_eof = false;
    bool m_skipLf = false; // a line ended with the buffer's last byte, a CR: an LF next is its end
    std::size_t m_sizeHint = 0;
    unsigned m_fileType = 0;
    std::optional<FileIdentity> m_identity;
    FileError m_error;
    std::unique_ptr<Utf16Decoder> m_decoder;
    std::string m_raw; // the source's bytes read ahead, before their form
    std::size_t m_rawPos = 0;
    bool m_rawEnd = false; // the source has ended; only the decoder's end is left
    std::size_t m_sourceDecoded = 0; // the file's bytes before m_raw's that are decoded already
    std::size_t m_sourceAtBuffer = 0, m_sourceAtEnd = 0; // of the buffer's first and last byte
};

} // namespace quendo
