// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Overwrite mode never leaves an emptied or half-written file: the content goes to a temporary
// file beside the destination, which takes the destination's place only once all of it is
// written and on disk. The temporary has no name while it is written (where the file system
// allows it), so that a killed writer leaves nothing behind; the new file keeps the earlier
// one's owner, group, mode bits, access control list and extended attributes.
#include "textfiles/file_errors.h"
#include "textfiles/same_file.h"
#include "textfiles/write_all.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace quendo {

// The folders that the writers of a batch make their files in, each opened once while some
// writer holds it, by its path as written: many files in one folder then cost one lookup of it.
class SharedFolders
{
public:
    struct Folder
    {
        int fd = -1;
        bool readable = false; // may be synced, not only searched
        ~Folder();
    };
    // The folder at path, opened as a writer opens it; nothing, with errno set, where it fails.
    std::shared_ptr<const Folder> open(const std::string &path);

private:
    std::mutex m_lock;
    std::map<std::string, std::weak_ptr<const Folder>> m_open;
};

class OverwriteWriter
{
public:
    OverwriteWriter() = default;
    ~OverwriteWriter();
    OverwriteWriter(const OverwriteWriter &) = delete;
    OverwriteWriter &operator=(const OverwriteWriter &) = delete;

    // A symbolic link is written through, also when what it names does not exist yet. The
    // folder that path names is taken from folders where they are given.
    bool open(const std::string &path, FifoOpen fifo = FifoOpen::WaitForReader,
        SharedFolders *folders = nullptr);
    bool write(std::string_view bytes);
    // Puts the new content in the destination's place; on failure the earlier file stays.
    bool commit();
    // Drops the new content; the earlier file stays as it was.
    void abort();
    const FileError &error() const { return m_error; }

    // The three steps of commit, for a batch that syncs many files at once: finishWrite syncs
    // the content when sync is true and keeps the temporary open; place puts it in the
    // destination's place and must only follow once the content is on disk; syncPlaced syncs
    // the folder that holds its new name and closes. A batch may sync the whole file system
    // through descriptor() instead, then abort() only closes.
    bool finishWrite(bool sync);
    bool place();
    bool syncPlaced();
    // The temporary's descriptor while it is open, for a sync of its whole file system.
    int descriptor() const { return m_fd; }
    // The file system of the temporary.
    dev_t device() const { return m_tempIdentity.device; }
    // False for a device or FIFO, which is written in place.
    bool replacesFile() const { return !m_direct; }

private:
    bool fail(int error);
    // A failure to make the new file in the folder of the file that it replaces.
    bool failInFolder(int error);
    bool resolveTarget(
        const std::string &path, struct stat &st, bool &exists, SharedFolders *folders);
    void closeFolder();
    bool createTemporary(bool exists);
    bool remember();
    bool keepMetadata(const struct stat &st);
    bool linkUnnamed(const std::string &name);

    int m_fd = -1;
    int m_folder = -1; // the folder that holds the file that a link names, or the path
    std::shared_ptr<const SharedFolders::Folder> m_sharedFolder; // m_folder, where it is shared
    bool m_folderReadable = false; // m_folder can be synced, not only searched
    bool m_direct = false; // a device or FIFO: written in place, it cannot be replaced
    bool m_unnamed = false; // the temporary has no name yet
    std::string m_name; // the file's name in m_folder
    std::string m_folderPath; // m_folder as the path and its links give it
    bool m_replacing = false; // an earlier file is there, to be replaced
    std::string m_metadataPath; // the same file, for the calls that take a path
    std::string m_temp; // the temporary's name in m_folder, while it has one
    FileIdentity m_tempIdentity; // the temporary's, once it is made
    off_t m_written = 0; // bytes written to the new file
    WriteBack m_writeBack;
    FileError m_error;
};

// Overwrite mode for one record: the destination becomes text followed by CR LF.
bool writeRecordOverwrite(const std::string &path, std::string_view text, FileError &error);

} // namespace quendo
