#include "textfiles/overwrite_writer.h"

#include "textfiles/record.h"
#include "textfiles/write_all.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo {
namespace {

std::string folderOf(const std::string &path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t currentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A temporary of the destination named base is "." base ".quendo-" pid "-" and six letters or
// digits; the pid is that of the process writing it.
std::string temporaryPrefix(const std::string &base)
{
    return "." + base + ".quendo-";
}

// The writer's pid in a temporary's name, or 0 when the name is not exactly one of prefix's.
pid_t writerOf(std::string_view name, std::string_view prefix)
{
    constexpr std::size_t kUnique = 6;
    if (!name.starts_with(prefix))
        return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || name[0] == '0'
        || name.size() != dash + 1 + kUnique)
        return 0;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
    if (ec != std::errc() || end != name.data() + dash || pid <= 0)
        return 0;
    for (char c : name.substr(dash + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return 0;
    return pid;
}

// Removes the temporaries that a writer of this destination left when it was killed: their
// process is gone and no one holds their lock (a writer in another pid namespace still does).
void removeStaleTemporaries(const std::string &folder, const std::string &base)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = temporaryPrefix(base);
    while (const dirent *entry = ::readdir(dir)) {
        const pid_t pid = writerOf(entry->d_name, prefix);
        if (pid == 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const int fd
            = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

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

bool OverwriteWriter::open(const std::string &path)
{
    abort();
    m_error = FileError { path, 0 };
    if (path.empty())
        return fail(ENOENT);
    m_target = path;
    struct stat st
    {
    };
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        m_direct = true;
        m_fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return m_fd >= 0 || fail(errno);
    }
    if (exists) {
        // The file's own name when the path is a symbolic link, so the link keeps pointing at it.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            m_target = resolved;
        if (::access(m_target.c_str(), W_OK) != 0)
            return fail(errno);
    }
    const std::string base = m_target.substr(m_target.rfind('/') + 1);
    const std::string folder = folderOf(m_target);
    removeStaleTemporaries(folder, base);
    std::string temp
        = folder + "/" + temporaryPrefix(base) + std::to_string(::getpid()) + "-XXXXXX";
    m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0)
        return fail(errno);
    m_temp = temp;
    // Held while the temporary is written, so that no other writer takes it for a stale one.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    if (exists) {
        ::fchmod(m_fd, st.st_mode & 07777);
        if (::fchown(m_fd, st.st_uid, st.st_gid) != 0) {
            // Keeping the owner needs privileges; the content matters more.
        }
    } else {
        ::fchmod(m_fd, 0666 & ~currentUmask());
    }
    return true;
}

bool OverwriteWriter::write(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    std::size_t written = 0;
    int error = 0;
    if (!writeAll(m_fd, bytes, written, error))
        return fail(error);
    return true;
}

bool OverwriteWriter::commit()
{
    if (m_fd < 0)
        return false;
    if (m_direct) {
        int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0)
            return fail(errno);
        return true;
    }
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return fail(errno);
    int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0)
        return fail(errno);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    m_temp.clear();
    return true;
}

void OverwriteWriter::abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
    m_direct = false;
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
