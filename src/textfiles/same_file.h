// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace quendo {

// Which file a path reaches, to tell whether two paths reach one: an existing file's device and
// inode; for one that does not exist yet, its folder's device and inode and its name there
// (folded to one case where the folder ignores case), so that two ways into one folder meet
// before the file is made. A dangling symbolic link stands for what it names.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty for an existing file
    auto operator<=>(const FileIdentity &) const = default;
};

// Nothing when neither the file nor its folder can be found.
std::optional<FileIdentity> identityOf(const std::string &path);

// The identities of many paths taken at one moment, such as the destinations of one call:
// each folder that a missing file would be made in is looked up once, by its path as written.
class FolderLookups
{
public:
    std::optional<FileIdentity> identityOf(const std::string &path);

private:
    std::map<std::string, std::optional<struct stat>> m_folders;
};
// The file's alone: nothing where it does not exist (one stat, where the folder is not needed).
std::optional<FileIdentity> existingIdentityOf(const std::string &path);
// The open file's.
std::optional<FileIdentity> identityOf(int fd);
// The existing file that name in the open folder is, a symbolic link itself and not what it names.
std::optional<FileIdentity> identityAt(int folder, const std::string &name);

// True when both paths name one existing file (the same path, another spelling, a symbolic or
// a hard link).
bool sameFile(const std::string &a, const std::string &b);

// The descriptor of this process that path names, through /dev/stdout, /dev/fd/N,
// /proc/self/fd/N or any link to them: the path is followed link by link as the kernel does,
// up to an entry of the process's own descriptor folder. Nothing for any other path.
std::optional<int> descriptorNamed(const std::string &path);

} // namespace quendo
