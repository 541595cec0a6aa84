// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A fresh folder per test, removed afterwards, with helpers to write and read files as bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quendo::testing {

class TempDir
{
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quendo-test-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(
            m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    std::string path(const std::string &name = {}) const
    {
        return name.empty() ? m_path.string() : (m_path / name).string();
    }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::string p = path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many entries a folder holds: a test's way to see that no temporary file was left.
inline std::size_t entriesIn(const std::string &folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

inline bool fileExists(const std::string &path)
{
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

} // namespace quendo::testing
