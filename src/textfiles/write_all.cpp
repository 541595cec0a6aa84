// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo {

bool writeAll(int fd, std::string_view bytes, std::size_t &written, int &error,
    const std::function<void(std::size_t)> &wrote)
{
    written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
        if (wrote)
            wrote(static_cast<std::size_t>(n));
    }
    return true;
}

int openForWriting(int folder, const char *path, int flags, FifoOpen fifo, int &error, mode_t mode)
{
    const bool wait = fifo == FifoOpen::WaitForReader;
    const int fd
        = ::openat(folder, path, O_WRONLY | O_CLOEXEC | flags | (wait ? 0 : O_NONBLOCK), mode);
    if (fd < 0) {
        error = errno;
        struct stat st
        {
        };
        // Opened so, a FIFO without a reader refuses with ENXIO, which a device may give too.
        if (error == ENXIO && ::fstatat(folder, path, &st, 0) == 0 && S_ISFIFO(st.st_mode))
            error = kNoReader;
        return -1;
    }
    if (wait)
        return fd;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

void WriteBack::wrote(int fd, off_t end, std::size_t count)
{
    m_pending += count;
    if (m_pending < kStep || end < off_t(m_pending))
        return;
    // Only a request: a failure of the device is reported by the sync at the end.
    ::sync_file_range(fd, end - off_t(m_pending), off_t(m_pending), SYNC_FILE_RANGE_WRITE);
    m_pending = 0;
}

} // namespace quendo
