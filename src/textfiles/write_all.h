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

} // namespace quendo
