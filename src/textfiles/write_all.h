// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include "textfiles/file_errors.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>
#include <sys/types.h>
#include <thread>

namespace quendo {

// A piece from this size on goes out from where it is when nothing waits in a writer's buffer:
// copying it there would cost about as much as writing it.
inline constexpr std::size_t kDirectPiece = 64 << 10;

// Writes all of bytes to fd, going on after short writes; on failure, written tells how many
// went out and error why (a write that takes nothing counts as a full disk). wrote, when given,
// is told how many bytes each write took, once written counts them.
bool writeAll(int fd, std::string_view bytes, std::size_t &written, int &error,
    const std::function<void(std::size_t)> &wrote = {});

// Opens path in folder (AT_FDCWD for the working folder) for writing, with flags besides
// O_WRONLY and O_CLOEXEC; a FIFO that no program reads as fifo says. Writes then wait as
// usual. -1, with error set, on failure.
int openForWriting(
    int folder, const char *path, int flags, FifoOpen fifo, int &error, mode_t mode = 0);

// Starts the device's write-back of a regular file's bytes every few MiB as they are written,
// so that the sync that ends a run waits only for the last of them; syncs nothing itself.
class WriteBack
{
public:
    // A run of count bytes written to fd, ending at offset end in the file.
    void wrote(int fd, off_t end, std::size_t count);

private:
    static constexpr std::size_t kStep = 8 << 20;
    std::size_t m_pending = 0; // written since the last write-back was started
};

// The same requests made on a thread of their own: queueing a range's writes to the device
// takes about a fifth as long as writing it, which the writer then does not wait for. Where
// the system gives no thread, the writer makes them itself. stop() before fd is closed.
class WriteBackThread
{
public:
    WriteBackThread() = default;
    ~WriteBackThread() { stop(); }
    WriteBackThread(const WriteBackThread &) = delete;
    WriteBackThread &operator=(const WriteBackThread &) = delete;

    void wrote(int fd, off_t end, std::size_t count);
    // Waits for the request under way, drops the others (the closing sync writes their bytes)
    // and ends the thread.
    void stop();

private:
    void run();

    static constexpr std::size_t kStep = 8 << 20;
    std::size_t m_pending = 0; // written since the last request
    bool m_inline = false; // no thread could be started
    std::mutex m_lock;
    std::condition_variable m_wake;
    int m_fd = -1;
    off_t m_from = 0, m_to = 0; // the range asked for and not yet taken
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace quendo
