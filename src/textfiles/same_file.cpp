// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/same_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>
#include <vector>

namespace quendo {
namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;

std::optional<std::string> linkText(const std::string &path, const struct stat &st)
{
    std::vector<char> text(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n <= 0 || std::size_t(n) == text.size())
        return std::nullopt;
    return std::string(text.data(), std::size_t(n));
}

// A name as a folder that ignores case compares it: its Unicode case folding, decomposed as the
// kernel stores such names; a name that is not UTF-8 is compared byte for byte there too.
std::string nameInFolder(const std::string &folder, const struct stat &st, const std::string &name)
{
    // The last folder asked about, since the destinations of a call mostly share one: a folder
    // can be made to ignore case only while it is empty.
    thread_local dev_t lastDevice = 0;
    thread_local ino_t lastInode = 0;
    thread_local bool lastIgnoresCase = false;
    if (st.st_dev != lastDevice || st.st_ino != lastInode) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        int flags = 0;
        lastIgnoresCase
            = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL);
        if (fd >= 0)
            ::close(fd);
        lastDevice = st.st_dev;
        lastInode = st.st_ino;
    }
    const bool ignoresCase = lastIgnoresCase;
    utf8proc_uint8_t *folded = nullptr;
    if (!ignoresCase
        || utf8proc_map(reinterpret_cast<const utf8proc_uint8_t *>(name.c_str()), 0, &folded,
               utf8proc_option_t(
                   UTF8PROC_NULLTERM | UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD))
            < 0)
        return name;
    std::string result(reinterpret_cast<const char *>(folded));
    std::free(folded);
    return result;
}

// Whether resolved (without links) is an entry of this process's descriptor folder, directly
// or through one of its threads; gives the descriptor.
std::optional<int> ownDescriptorEntry(const std::string &resolved)
{
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/";
    if (resolved.compare(0, self.size(), self) != 0)
        return std::nullopt;
    std::string_view rest = std::string_view(resolved).substr(self.size());
    auto digits = [](std::string_view s) {
        return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == s.npos;
    };
    if (rest.starts_with("task/")) {
        rest.remove_prefix(5);
        const std::size_t slash = rest.find('/');
        if (slash == rest.npos || !digits(rest.substr(0, slash)))
            return std::nullopt;
        rest.remove_prefix(slash + 1);
    }
    if (!rest.starts_with("fd/") || !digits(rest.substr(3)))
        return std::nullopt;
    return std::atoi(std::string(rest.substr(3)).c_str());
}

std::deque<std::string> partsOf(const std::string &path)
{
    std::deque<std::string> parts;
    for (const auto &part : std::filesystem::path(path))
        if (const std::string p = part.string(); !p.empty() && p != "/" && p != ".")
            parts.push_back(p);
    return parts;
}

} // namespace

std::optional<FileIdentity> identityOf(const std::string &path)
{
    return FolderLookups().identityOf(path);
}

std::optional<FileIdentity> FolderLookups::identityOf(const std::string &path)
{
    std::filesystem::path at = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        // The entry itself first: most destinations are plain files or missing, and then
        // this one call says which; only a link needs what it names.
        struct stat st
        {
        };
        if (::lstat(at.c_str(), &st) == 0) {
            struct stat reached
            {
            };
            if (!S_ISLNK(st.st_mode) || ::stat(at.c_str(), &reached) == 0) {
                const struct stat &file = S_ISLNK(st.st_mode) ? reached : st;
                return FileIdentity { file.st_dev, file.st_ino, {} };
            }
            if (errno != ENOENT)
                return std::nullopt;
            const std::optional<std::string> target = linkText(at, st);
            if (!target)
                return std::nullopt;
            at = at.parent_path() / *target;
            continue;
        }
        if (errno != ENOENT)
            return std::nullopt;
        const std::string folder = at.has_parent_path() ? at.parent_path().string() : ".";
        if (!at.has_filename())
            return std::nullopt;
        auto known = m_folders.find(folder);
        if (known == m_folders.end()) {
            std::optional<struct stat> found;
            if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                found = st;
            known = m_folders.emplace(folder, found).first;
        }
        if (!known->second)
            return std::nullopt;
        const struct stat &dir = *known->second;
        return FileIdentity { dir.st_dev, dir.st_ino, nameInFolder(folder, dir, at.filename()) };
    }
    return std::nullopt;
}

std::optional<FileIdentity> existingIdentityOf(const std::string &path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity { st.st_dev, st.st_ino, {} };
}

std::optional<FileIdentity> identityOf(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileIdentity { st.st_dev, st.st_ino, {} };
}

std::optional<FileIdentity> identityAt(int folder, const std::string &name)
{
    struct stat st
    {
    };
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileIdentity { st.st_dev, st.st_ino, {} };
}

bool sameFile(const std::string &a, const std::string &b)
{
    const std::optional<FileIdentity> ia = existingIdentityOf(a);
    return ia && ia == existingIdentityOf(b);
}

std::optional<int> descriptorNamed(const std::string &path)
{
    std::string resolved;
    // A final slash asks for a folder, which a descriptor's entry is not.
    if (path.empty() || path.back() == '/')
        return std::nullopt;
    if (path[0] != '/') {
        std::error_code error;
        resolved = std::filesystem::current_path(error).string();
        if (error)
            return std::nullopt;
    }
    std::deque<std::string> rest = partsOf(path);
    for (int links = 0; !rest.empty();) {
        const std::string part = std::move(rest.front());
        rest.pop_front();
        if (part == "..") {
            resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
            continue;
        }
        const std::string next = resolved + "/" + part;
        struct stat st
        {
        };
        if (::lstat(next.c_str(), &st) != 0)
            return std::nullopt;
        if (!S_ISLNK(st.st_mode)) {
            resolved = next;
            continue;
        }
        // The kernel takes such an entry for the open file itself, not for the text it shows.
        if (const std::optional<int> fd = ownDescriptorEntry(next); fd && rest.empty())
            return fd;
        const std::optional<std::string> target = linkText(next, st);
        if (!target || ++links > kMaxLinks)
            return std::nullopt;
        if ((*target)[0] == '/')
            resolved.clear();
        std::deque<std::string> inner = partsOf(*target);
        rest.insert(rest.begin(), inner.begin(), inner.end());
    }
    return std::nullopt;
}

} // namespace quendo
