// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quendo {

// Writes bytes to a descriptor in full, opens a path for writing with a choice about waiting for a
// FIFO's reader, and starts write-back of what was written. Both wrote() methods add up byte
// counts until a step is full and then request that range; WriteBackThread hands it to run()
// through m_from and m_to, guarded by m_lock, until stop() ends the thread.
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
    // O_NONBLOCK served only to keep the open from waiting; left set, a full pipe would make
    // writeAll fail with EAGAIN.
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
    // A range longer than end would begin before offset 0, so its bytes stay pending. With 3 MiB
    // pieces from offset 0, the third makes 9 MiB and requests 0 to 9 MiB.
    if (m_pending < kStep || end < off_t(m_pending))
        return;
    // Only a request: a failure of the device is reported by the sync at the end.
    ::sync_file_range(fd, end - off_t(m_pending), off_t(m_pending), SYNC_FILE_RANGE_WRITE);
    m_pending = 0;
}

void WriteBackThread::wrote(int fd, off_t end, std::size_t count)
{
    m_pending += count;
    if (m_pending < kStep || end < off_t(m_pending))
        return;
    const off_t from = end - off_t(m_pending);
    m_pending = 0;
    if (!m_inline && !m_thread.joinable()) {
        m_fd = fd;
        m_quit = false;
        m_from = m_to = from;
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            m_inline = true;
        }
    }
    if (m_inline) {
        ::sync_file_range(fd, from, end - from, SYNC_FILE_RANGE_WRITE);
        return;
    }
    {
        std::lock_guard guard(m_lock);
        // A range not yet taken keeps its start and only grows: 0 to 8 MiB waiting, then 8 to 16,
        // becomes one request for 0 to 16.
        if (m_from == m_to)
            m_from = from;
        m_to = end;
    }
    m_wake.notify_one();
}

void WriteBackThread::run()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [&] { return m_quit || m_from != m_to; });
        if (m_quit)
            return;
        const off_t from = m_from, to = m_to;
        // Emptied before the lock is released, so wrote() can ask for the next range while this
        // one is being queued.
        m_from = m_to;
        guard.unlock();
        // Only a request: a failure of the device is reported by the sync at the end.
        ::sync_file_range(m_fd, from, to - from, SYNC_FILE_RANGE_WRITE);
        guard.lock();
    }
}

void WriteBackThread::stop()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // The thread has ended, so these need no lock; a later wrote() may take another fd and tries a
    // thread again.
    m_pending = 0;
    m_inline = false;
    m_fd = -1;
    m_from = m_to = 0;
}

} // namespace quendo
