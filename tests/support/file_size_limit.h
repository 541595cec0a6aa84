// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <csignal>
#include <sys/resource.h>

namespace quendo::testing {

// Caps the size of any file this process writes, with the signal that would kill it ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace quendo::testing
