// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A destination that cannot be replaced, made for real where mounting is permitted.
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace quendo::testing {

// A file bound over another (mount --bind), which the system then keeps from being replaced,
// unmounted at the end. Where mounting is not permitted mounted() is false and why() tells.
class BoundFile
{
public:
    BoundFile(const std::string &file, const std::string &over)
        : m_over(over)
    {
        m_mounted = ::mount(file.c_str(), over.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (!m_mounted)
            m_why = "a file cannot be bound here: " + std::string(std::strerror(errno));
    }
    ~BoundFile()
    {
        if (m_mounted)
            ::umount2(m_over.c_str(), MNT_DETACH);
    }
    BoundFile(const BoundFile &) = delete;
    BoundFile &operator=(const BoundFile &) = delete;

    bool mounted() const { return m_mounted; }
    const std::string &why() const { return m_why; }

private:
    std::string m_over;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace quendo::testing
