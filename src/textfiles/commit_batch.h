// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Many replaced files put in place with one sync per file system instead of one per file: each
// destination takes its new content only once the content of the whole batch is on disk, so a
// power cut still leaves every destination either as it was or complete.
#include "textfiles/file_errors.h"
#include "textfiles/overwrite_writer.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace quendo {

class CommitBatch
{
public:
    // At most capacity writers wait at once; each holds two descriptors.
    explicit CommitBatch(std::size_t capacity);
    ~CommitBatch();
    CommitBatch(const CommitBatch &) = delete;
    CommitBatch &operator=(const CommitBatch &) = delete;

    // Takes a writer whose content is all written (finishWrite without a sync).
    void add(std::unique_ptr<OverwriteWriter> writer);
    // Takes over what waits in other, which is left empty.
    void takeFrom(CommitBatch &other);
    bool full() const { return m_waiting.size() >= m_capacity; }
    std::size_t size() const { return m_waiting.size(); }
    // A destination that kept its earlier content: its writer's place in the order in which
    // the writers came, and the reason.
    struct Unplaced
    {
        std::size_t index;
        FileError error;
    };
    // Syncs what waits and puts it in place. Returns the destinations that kept their earlier
    // content, in the order of their writers.
    std::vector<Unplaced> place();

    // How many writers a batch holds when this process may keep openFiles descriptors open.
    static std::size_t capacityFor(std::size_t openFiles);

private:
    std::size_t m_capacity;
    std::vector<std::unique_ptr<OverwriteWriter>> m_waiting;
};

} // namespace quendo
