// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/commit_batch.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace quendo {

CommitBatch::CommitBatch(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1))
{
}

// Writers left waiting are dropped: their destinations keep the earlier content.
CommitBatch::~CommitBatch() = default;

std::size_t CommitBatch::capacityFor(std::size_t openFiles)
{
    // Room for the sources, the standard streams and what the libraries open.
    constexpr std::size_t kKeptFree = 64, kMost = 1024;
    return openFiles > 2 * kKeptFree ? std::min(kMost, (openFiles - kKeptFree) / 2) : 1;
}

void CommitBatch::add(std::unique_ptr<OverwriteWriter> writer)
{
    m_waiting.push_back(std::move(writer));
}

void CommitBatch::takeFrom(CommitBatch &other)
{
    for (auto &writer : other.m_waiting)
        m_waiting.push_back(std::move(writer));
    other.m_waiting.clear();
}

std::vector<CommitBatch::Unplaced> CommitBatch::place()
{
    // One sync per file system; a failed one fails every file on it.
    std::vector<std::pair<dev_t, int>> synced;
    for (const auto &writer : m_waiting) {
        const bool seen = std::any_of(synced.begin(), synced.end(),
            [&](const auto &device) { return device.first == writer->device(); });
        if (!seen)
            synced.emplace_back(writer->device(), ::syncfs(writer->descriptor()) == 0 ? 0 : errno);
    }
    std::vector<Unplaced> failures;
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        OverwriteWriter &writer = *m_waiting[i];
        const auto device = std::find_if(synced.begin(), synced.end(),
            [&](const auto &device) { return device.first == writer.device(); });
        if (device->second != 0) {
            writer.abort();
            failures.push_back({ i, { writer.error().path, device->second, false, {} } });
        } else if (!writer.place()) {
            failures.push_back({ i, writer.error() });
        }
    }
    m_waiting.clear();
    return failures;
}

} // namespace quendo
