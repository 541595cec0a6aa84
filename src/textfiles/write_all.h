// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include "textfiles/file_errors.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <sys/types.h>

namespace quendo {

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

} // namespace quendo
