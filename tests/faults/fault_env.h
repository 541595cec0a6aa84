// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the faults are made: a small disk that fills and a folder for large files; what a
// folder and a file hold before and after; the sources that fill a destination.
#include "bound_file.h"
#include "temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

namespace quendo::faults {

using quendo::testing::BoundFile;
using quendo::testing::fileExists;
using quendo::testing::readFile;
using quendo::testing::TempDir;

// A tmpfs of a given size on a new folder, unmounted at the end. Where mounting is not
// permitted mounted() is false and why() tells.
class SmallDisk
{
public:
    SmallDisk(const std::string &at, std::size_t bytes)
        : m_at(at)
    {
        std::filesystem::create_directory(at);
        const std::string options = "size=" + std::to_string(bytes);
        m_mounted
            = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!m_mounted) {
            m_why = "a tmpfs cannot be mounted here: " + std::string(std::strerror(errno));
            std::error_code ec;
            std::filesystem::remove(at, ec);
        }
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const std::string &why() const { return m_why; }

private:
    std::string m_at;
    bool m_mounted = false;
    std::string m_why;
};

// A folder for large files: a tmpfs of at most the given size where one can be mounted, so
// that what a test writes by the gigabyte is never flushed to the disk that the writes of other
// tests, running beside it, wait behind. Elsewhere a plain folder.
class LargeFilesFolder
{
public:
    explicit LargeFilesFolder(std::size_t bytes)
        : m_disk(m_dir.path("grande"), bytes)
    {
    }
    std::string path(const std::string &name = {}) const
    {
        const std::string base = m_disk.mounted() ? m_dir.path("grande") : m_dir.path();
        return name.empty() ? base : base + "/" + name;
    }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        const std::string p = path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    TempDir m_dir;
    SmallDisk m_disk;
};

// What a folder holds, its subfolders' content included, as sorted relative paths.
inline std::vector<std::string> entriesOf(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A digest of a file's bytes, to tell that a large file is unchanged without a second copy.
inline std::uint64_t digestOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint64_t> words((1 << 20) / 8);
    std::uint64_t h = 1469598103934665603ull, size = 0;
    while (in) {
        in.read(reinterpret_cast<char *>(words.data()), std::streamsize(words.size() * 8));
        const std::size_t got = std::size_t(in.gcount());
        std::memset(reinterpret_cast<char *>(words.data()) + got, 0, words.size() * 8 - got);
        for (std::size_t i = 0; i < (got + 7) / 8; ++i)
            h = (h ^ words[i]) * 1099511628211ull;
        size += got;
    }
    return h ^ size;
}

// A file of count copies of block, written a block at a time.
inline void writeRepeated(const std::string &path, const std::string &block, std::size_t count)
{
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < count; ++i)
        out.write(block.data(), std::streamsize(block.size()));
}

inline void setMode(const std::string &path, mode_t mode)
{
    ::chmod(path.c_str(), mode);
}

// A source of many short lines, larger than the room that a filling destination has.
inline std::string manyLines()
{
    std::string text;
    char line[64];
    for (int i = 1; i <= 150000; ++i)
        text.append(
            line, std::size_t(std::snprintf(line, sizeof line, "riga %07d alfa;beta\r\n", i)));
    return text;
}

// The line that a message about a failed append names, or -1.
inline long long failingLine(const std::string &message)
{
    const std::string_view marker = " alla riga ";
    const std::size_t at = message.find(marker);
    return at == std::string::npos ? -1 : std::atoll(message.c_str() + at + marker.size());
}

enum class Filling { SmallDisk, FileSizeLimit };

inline const char *nameOf(Filling filling)
{
    return filling == Filling::SmallDisk ? "SmallDisk" : "FileSizeLimit";
}

inline void PrintTo(Filling filling, std::ostream *os)
{
    *os << nameOf(filling);
}

inline std::string fillingName(const ::testing::TestParamInfo<Filling> &info)
{
    return nameOf(info.param);
}

} // namespace quendo::faults
