// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// What a run reports done survives a power cut right after it. The cut is made as file-system
// crash tests make it: ext4 on a loop device, shut down without flushing its journal the moment
// the program ends, then mounted afresh.
#include "cli_call.h"
#include "fault_env.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace quendo::faults;

namespace {

// The ext4 shutdown request, and its way that drops what the journal has not yet written.
constexpr unsigned long kShutdown = _IOR('X', 125, __u32);
constexpr __u32 kNoLogFlush = 2;

// What a command prints, and whether it succeeded.
bool runCommand(const std::string &command, std::string &out)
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

// Lines of LF that every operation rewrites, with the find text of the replace case.
std::string sourceText(int i)
{
    std::string text;
    for (int line = 1; line <= 40; ++line)
        text += "riga " + std::to_string(line) + " di a" + std::to_string(i) + ";x\n";
    return text;
}

const std::string kEarlier = "righe di prima\r\n";

class PowerCut : public ::testing::TestWithParam<CliOperation>
{
};

TEST_P(PowerCut, WhatIsReportedDoneIsOnTheDisk)
{
    TempDir dir;
    LoopDisk disk(dir);
    if (!disk.ready())
        GTEST_SKIP() << disk.why();
    const CliOperation &op = GetParam();
    // An earlier destination, replaced or appended to; none, made by the run. One source, and
    // a batch of five worked on at once.
    for (const bool earlier : { true, false }) {
        for (const int sources : { 1, 5 }) {
            const std::string folder
                = std::string(earlier ? "earlier" : "new") + "-" + std::to_string(sources);
            SCOPED_TRACE(folder);
            // What the same run gives on the test's own disk, as the destinations must hold.
            TempDir reference;
            std::filesystem::create_directory(disk.path(folder));
            std::vector<std::string> args = op.args;
            if (sources > 1)
                args.insert(args.end(), { "-q", "-j", "4" });
            for (int i = 1; i <= sources; ++i) {
                const std::string name = "a" + std::to_string(i) + ".txt";
                reference.write(name, sourceText(i));
                std::ofstream(disk.path(folder + "/" + name), std::ios::binary) << sourceText(i);
                if (earlier) {
                    reference.write("a" + std::to_string(i) + "_New.txt", kEarlier);
                    std::ofstream(
                        disk.path(folder + "/a" + std::to_string(i) + "_New.txt"), std::ios::binary)
                        << kEarlier;
                }
                args.push_back(name);
            }
            const ChildResult expected = runChild(cliCall(args, reference.path()));
            ASSERT_EQ(expected.status, 0) << expected.err;
            disk.sync();

            const ChildResult run = runChild(cliCall(args, disk.path(folder)));
            ASSERT_NO_FATAL_FAILURE(disk.cutAndRemount());
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, expected.err);
            for (int i = 1; i <= sources; ++i) {
                const std::string name = "a" + std::to_string(i) + "_New.txt";
                const std::string wanted = readFile(reference.path(name));
                ASSERT_NE(wanted, earlier ? kEarlier : "") << "the run wrote " << name;
                EXPECT_EQ(readFile(disk.path(folder + "/" + name)), wanted) << name;
            }
            EXPECT_EQ(entriesOf(disk.path(folder)), entriesOf(reference.path()))
                << "no temporary is left";
        }
    }
}

std::string operationName(const ::testing::TestParamInfo<CliOperation> &info)
{
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum((unsigned char)c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriteMode, PowerCut, ::testing::ValuesIn(cliOperations()), operationName);

} // namespace
