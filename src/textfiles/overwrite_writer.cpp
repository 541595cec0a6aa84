// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/overwrite_writer.h"

#include "textfiles/record.h"
#include "textfiles/write_all.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/acl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace quendo {
namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;

std::string folderOf(const std::string &path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of path; "." when it ends with a slash, which then names a folder.
std::string baseOf(const std::string &path)
{
    std::string base = path.substr(path.rfind('/') + 1);
    return base.empty() ? "." : base;
}

// "." base ".quendo-" and six letters or digits, with base cut where the whole would pass the
// longest name a folder can hold.
std::string temporaryName(const std::string &base)
{
    static constexpr std::string_view kLetters
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::string_view kMiddle = ".quendo-";
    constexpr std::size_t kUnique = 6;
    unsigned char random[kUnique];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        auto ticks = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        for (unsigned char &r : random) {
            r = static_cast<unsigned char>(ticks);
            ticks = ticks >> 8 | ticks << 56;
        }
    }
    std::string name(1, '.');
    name.append(base, 0, NAME_MAX - 1 - kMiddle.size() - kUnique);
    name += kMiddle;
    for (unsigned char r : random)
        name += kLetters[r % kLetters.size()];
    return name;
}

// Copies the extended attributes of path that are not permissions (the access control list
// has its own call) to fd. One that cannot be set, such as a security label without the
// privilege for it, is left out as other tools leave it.
void copyExtendedAttributes(const std::string &path, int fd)
{
    ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(std::size_t(size) + 1);
    size = ::llistxattr(path.c_str(), names.data(), names.size());
    if (size <= 0)
        return;
    std::vector<char> value;
    for (const char *name = names.data(); name < names.data() + size;
         name += std::char_traits<char>::length(name) + 1) {
        if (::attr_copy_action(name, nullptr) != 0)
            continue;
        const ssize_t length = ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(std::size_t(length) + 1);
        const ssize_t got = ::lgetxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0 && ::fsetxattr(fd, name, value.data(), std::size_t(got), 0) != 0) {
            // Left out, see above.
        }
    }
}

// A folder opened so that it can be synced once a name in it changes; one that may be searched
// but not read is opened only as a path, and then its file system is synced instead.
int openFolder(int at, const char *path, bool &readable)
{
    int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

} // namespace

SharedFolders::Folder::~Folder()
{
    if (fd >= 0)
        ::close(fd);
}

std::shared_ptr<const SharedFolders::Folder> SharedFolders::open(const std::string &path)
{
    std::lock_guard guard(m_lock);
    std::weak_ptr<const Folder> &known = m_open[path];
    if (std::shared_ptr<const Folder> folder = known.lock())
        return folder;
    auto folder = std::make_shared<Folder>();
    folder->fd = openFolder(AT_FDCWD, path.c_str(), folder->readable);
    if (folder->fd < 0) {
        const int error = errno;
        folder.reset();
        errno = error;
        return nullptr;
    }
    known = folder;
    return folder;
}

OverwriteWriter::~OverwriteWriter()
{
    abort();
}

bool OverwriteWriter::fail(int error)
{
    m_error.error = error;
    abort();
    return false;
}

// A folder that the user may not write to refuses the new file, not the earlier one, which
// he may be allowed to write: the message then names the folder.
bool OverwriteWriter::failInFolder(int error)
{
    if (m_replacing && (error == EACCES || error == EPERM)) {
        std::error_code ec;
        const std::filesystem::path here = std::filesystem::current_path(ec);
        m_error.folder = m_folderPath == "." && !ec ? here.string() : m_folderPath;
    }
    return fail(error);
}

// Finds the file that path names, following symbolic links one by one from the folder of
// each, so that a link is written through even when what it names is missing or far away.
bool OverwriteWriter::resolveTarget(
    const std::string &path, struct stat &st, bool &exists, SharedFolders *folders)
{
    std::string folder = folderOf(path);
    m_name = baseOf(path);
    if (folders) {
        m_sharedFolder = folders->open(folder);
        if (m_sharedFolder) {
            m_folder = m_sharedFolder->fd;
            m_folderReadable = m_sharedFolder->readable;
        }
    } else {
        m_folder = openFolder(AT_FDCWD, folder.c_str(), m_folderReadable);
    }
    if (m_folder < 0)
        return fail(errno);
    for (int links = 0;; ++links) {
        if (::fstatat(m_folder, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return fail(errno);
            exists = false;
            break;
        }
        exists = true;
        if (!S_ISLNK(st.st_mode))
            break;
        if (links == kMaxLinks)
            return fail(ELOOP);
        std::vector<char> text(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlinkat(m_folder, m_name.c_str(), text.data(), text.size());
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return fail(ENOENT);
        const std::string target(text.data(), std::size_t(n));
        const std::string targetFolder = folderOf(target);
        const int next = openFolder(
            target[0] == '/' ? AT_FDCWD : m_folder, targetFolder.c_str(), m_folderReadable);
        if (next < 0)
            return fail(errno);
        closeFolder();
        m_folder = next;
        folder = target[0] == '/' ? targetFolder : folder + "/" + targetFolder;
        m_name = baseOf(target);
    }
    m_folderPath = folder;
    m_metadataPath = folder + "/" + m_name;
    if (m_metadataPath.size() >= PATH_MAX)
        m_metadataPath = "/proc/self/fd/" + std::to_string(m_folder) + "/" + m_name;
    return true;
}

bool OverwriteWriter::createTemporary(bool exists)
{
    // Readable by others only once it has the earlier file's mode, or the one that a new file
    // gets from the umask and the folder's default access control list.
    const mode_t mode = exists ? 0600 : 0666;
    m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (m_fd >= 0) {
        m_unnamed = true;
        return remember();
    }
    // File systems without unnamed files say so in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failInFolder(errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(m_name);
        m_fd = ::openat(
            m_folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_temp = name;
            return remember();
        }
        if (errno != EEXIST)
            return failInFolder(errno);
    }
    return fail(EEXIST);
}

bool OverwriteWriter::remember()
{
    const std::optional<FileIdentity> identity = identityOf(m_fd);
    if (!identity)
        return fail(errno);
    m_tempIdentity = *identity;
    return true;
}

// The owner first, since a change of owner clears the set-user-id and set-group-id bits; a
// user who may not give the file its owner keeps at least its group where he belongs to it.
bool OverwriteWriter::keepMetadata(const struct stat &st)
{
    if (::fchown(m_fd, st.st_uid, st.st_gid) != 0 && ::fchown(m_fd, uid_t(-1), st.st_gid) != 0) {
        // The file takes this user's group, as with other tools that replace a file.
    }
    if (::fchmod(m_fd, st.st_mode & 07777) != 0)
        return fail(errno);
    // An access control list that says more than the mode bits must not be lost: the file
    // would then be open to those whom the list kept out.
    if (acl_t acl = ::acl_get_file(m_metadataPath.c_str(), ACL_TYPE_ACCESS)) {
        const bool extended = ::acl_equiv_mode(acl, nullptr) == 1;
        const int rc = extended ? ::acl_set_fd(m_fd, acl) : 0;
        const int error = errno;
        ::acl_free(acl);
        if (rc != 0)
            return fail(error);
    }
    copyExtendedAttributes(m_metadataPath, m_fd);
    return true;
}

bool OverwriteWriter::open(const std::string &path, FifoOpen fifo, SharedFolders *folders)
{
    abort();
    m_error = FileError { path, 0, false, {} };
    m_written = 0;
    m_writeBack = {};
    if (path.empty())
        return fail(ENOENT);
    struct stat st
    {
    };
    bool exists = false;
    if (!resolveTarget(path, st, exists, folders))
        return false;
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        m_direct = true;
        int error = 0;
        m_fd = openForWriting(m_folder, m_name.c_str(), O_TRUNC, fifo, error);
        return m_fd >= 0 || fail(error);
    }
    if (exists && ::faccessat(m_folder, m_name.c_str(), W_OK, 0) != 0)
        return fail(errno);
    m_replacing = exists;
    if (!createTemporary(exists))
        return false;
    return !exists || keepMetadata(st);
}

bool OverwriteWriter::write(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    std::size_t written = 0;
    int error = 0;
    if (!writeAll(m_fd, bytes, written, error))
        return fail(error);
    m_written += off_t(written);
    if (!m_direct)
        m_writeBack.wrote(m_fd, m_written, written);
    return true;
}

bool OverwriteWriter::finishWrite(bool sync)
{
    if (m_fd < 0)
        return false;
    if (!m_direct && sync && ::fsync(m_fd) != 0 && errno != EINVAL)
        return fail(errno);
    return true;
}

// Links the unnamed temporary into the folder under name; fails with EEXIST where a file
// has that name.
bool OverwriteWriter::linkUnnamed(const std::string &name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    int rc = ::linkat(AT_FDCWD, self.c_str(), m_folder, name.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno == ENOENT) // no /proc: the direct way, which needs a privilege
        rc = ::linkat(m_fd, "", m_folder, name.c_str(), AT_EMPTY_PATH);
    return rc == 0;
}

// Gives the new file its place. A new destination takes its name at once where nothing has
// it yet; otherwise the temporary is named and renamed over the destination at once, so that
// a kill leaves a named temporary only in the instant between the two calls.
bool OverwriteWriter::place()
{
    if (m_fd < 0)
        return false;
    if (m_direct) {
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0)
            return fail(errno);
        abort();
        return true;
    }
    if (m_unnamed && !m_replacing) {
        if (linkUnnamed(m_name)) {
            m_unnamed = false;
            return true;
        }
        if (errno != EEXIST)
            return failInFolder(errno);
    }
    for (int attempt = 0; m_unnamed; ++attempt) {
        const std::string name = temporaryName(m_name);
        if (linkUnnamed(name)) {
            if (::renameat(m_folder, name.c_str(), m_folder, m_name.c_str()) == 0) {
                m_unnamed = false;
                return true;
            }
            const int error = errno;
            m_temp = name; // removed by fail, as the writer's own
            return fail(error);
        }
        if (errno != EEXIST)
            return failInFolder(errno);
        if (attempt == 100)
            return fail(EEXIST);
    }
    if (::renameat(m_folder, m_temp.c_str(), m_folder, m_name.c_str()) != 0)
        return fail(errno);
    m_temp.clear();
    return true;
}

bool OverwriteWriter::syncPlaced()
{
    if (m_fd < 0)
        return true;
    // The folder holds the new name; where it cannot be opened for reading, the whole file
    // system is synced through the file.
    const int rc = m_folderReadable ? ::fsync(m_folder) : ::syncfs(m_fd);
    if (rc != 0 && errno != EINVAL)
        return fail(errno);
    abort();
    return true;
}

bool OverwriteWriter::commit()
{
    return finishWrite(true) && place() && syncPlaced();
}

void OverwriteWriter::abort()
{
    if (!m_temp.empty()) {
        // Only the temporary that this writer made, should another file have taken its name.
        if (identityAt(m_folder, m_temp) == m_tempIdentity)
            ::unlinkat(m_folder, m_temp.c_str(), 0);
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    closeFolder();
    m_temp.clear();
    m_direct = m_unnamed = false;
}

void OverwriteWriter::closeFolder()
{
    if (m_folder >= 0 && !m_sharedFolder)
        ::close(m_folder);
    m_sharedFolder.reset();
    m_folder = -1;
}

bool writeRecordOverwrite(const std::string &path, std::string_view text, FileError &error)
{
    OverwriteWriter writer;
    bool ok
        = writer.open(path) && writer.write(text) && writer.write(kRecordEnd) && writer.commit();
    if (!ok)
        error = writer.error();
    return ok;
}

} // namespace quendo
