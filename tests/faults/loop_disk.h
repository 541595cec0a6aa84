// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A power cut as file-system crash tests make it: a small ext4 on a loop device, shut down
// without flushing its journal, then mounted afresh.
#include "fault_env.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/types.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quendo::faults {

// The ext4 shutdown request, and its way that drops what the journal has not yet written.
inline constexpr unsigned long kShutdown = _IOR('X', 125, __u32);
inline constexpr __u32 kNoLogFlush = 2;

// What a command prints, and whether it succeeded.
inline bool runCommand(const std::string &command, std::string &out)
{
    const std::string full = "PATH=\"$PATH:/usr/sbin:/sbin\" " + command + " 2>&1";
    FILE *pipe = ::popen(full.c_str(), "r");
    if (!pipe)
        return false;
    std::array<char, 256> buffer;
    out.clear();
    while (std::fgets(buffer.data(), int(buffer.size()), pipe))
        out += buffer.data();
    return ::pclose(pipe) == 0;
}

// A small ext4 file system on a loop device, mounted at a folder; the mount and the device go
// with it, however the test ends. Where the machine cannot make one, ready() is false and
// why() tells.
class LoopDisk
{
public:
    explicit LoopDisk(const TempDir &dir)
        : m_image(dir.path("disk.img"))
        , m_at(dir.path("disk"))
    {
        std::string out;
        if (::geteuid() != 0) {
            m_why = "a loop device needs root";
            return;
        }
        std::filesystem::create_directory(m_at);
        if (!runCommand(
                "truncate -s 32M '" + m_image + "' && mkfs.ext4 -q -F '" + m_image + "'", out)) {
            m_why = "mkfs.ext4 failed: " + out;
            return;
        }
        if (!runCommand("losetup --find --show '" + m_image + "'", out)) {
            m_why = "no loop device: " + out;
            return;
        }
        m_device = out.substr(0, out.find('\n'));
        if (!mount())
            m_why = "ext4 cannot be mounted here: " + std::string(std::strerror(errno));
    }
    ~LoopDisk()
    {
        unmount();
        std::string out;
        if (!m_device.empty())
            runCommand("losetup -d '" + m_device + "'", out);
    }
    LoopDisk(const LoopDisk &) = delete;
    LoopDisk &operator=(const LoopDisk &) = delete;

    bool ready() const { return m_mounted; }
    const std::string &why() const { return m_why; }
    std::string path(const std::string &name) const { return m_at + "/" + name; }

    // All that is written so far is on the disk.
    void sync() const
    {
        const int fd = ::open(m_at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::syncfs(fd), 0);
        ::close(fd);
    }
    // The power cut: what is not on the disk yet is lost; then the disk as the next boot
    // finds it.
    void cutAndRemount()
    {
        const int fd = ::open(m_at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        __u32 how = kNoLogFlush;
        const int rc = ::ioctl(fd, kShutdown, &how);
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(rc, 0) << std::strerror(error);
        unmount();
        ASSERT_TRUE(mount()) << std::strerror(errno);
    }

private:
    bool mount()
    {
        m_mounted = ::mount(m_device.c_str(), m_at.c_str(), "ext4", 0, nullptr) == 0;
        return m_mounted;
    }
    void unmount()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), 0);
        m_mounted = false;
    }

    std::string m_image, m_at, m_device, m_why;
    bool m_mounted = false;
};

} // namespace quendo::faults
