// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Many destinations made durable with two syncs per file system instead of two per file: each
// replaced destination takes its new content only once the content of the whole batch is on
// disk, and none is done before the new names and the appended records are on disk too. A
// power cut leaves every replaced destination either as it was or complete.
#include "textfiles/file_errors.h"
#include "textfiles/overwrite_writer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quendo {

class CommitBatch
{
public:
    // At most capacity destinations wait at once; each holds at most two descriptors.
    // folders: where the batch's writers may share the folders of their destinations.
    explicit CommitBatch(std::size_t capacity, SharedFolders *folders = nullptr);
    ~CommitBatch();
    CommitBatch(const CommitBatch &) = delete;
    CommitBatch &operator=(const CommitBatch &) = delete;

    // Takes a writer whose content is all written (finishWrite without a sync).
    void add(std::unique_ptr<OverwriteWriter> writer);
    // Takes the descriptor of a file that records were appended to (records whole ones), to be
    // synced with the rest.
    void addAppended(int fd, const std::string &path, std::int64_t records);
    // Takes over what waits in other, which is left empty.
    void takeFrom(CommitBatch &other);
    bool full() const { return m_waiting.size() >= m_capacity; }
    std::size_t size() const { return m_waiting.size(); }
    SharedFolders *folders() const { return m_folders; }
    // A destination that is not known to be on disk: its place in the order in which the
    // destinations came, and the reason. A replaced one kept its earlier content unless
    // appended says it was appended to (records whole records before).
    struct Unplaced
    {
        std::size_t index;
        FileError error;
        bool appended = false;
        std::int64_t records = 0;
    };
    // Syncs what waits and puts it in place. Returns the destinations that failed, in order.
    std::vector<Unplaced> place();

private:
    struct Waiting
    {
        std::unique_ptr<OverwriteWriter> writer; // or an appended file:
        int fd = -1;
        dev_t device = 0;
        std::string path;
        std::int64_t records = 0;
        int descriptor() const { return writer ? writer->descriptor() : fd; }
    };

    std::size_t m_capacity;
    SharedFolders *m_folders;
    std::vector<Waiting> m_waiting;
};

} // namespace quendo
