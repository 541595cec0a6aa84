// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/commit_batch.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo {
namespace {

// One sync per file system of the destinations that still hold a descriptor; gives each
// file system's errno, 0 where it synced.
template<class Entries>
std::vector<std::pair<dev_t, int>> syncFileSystems(const Entries &entries, bool writersOnly)
{
    // A linear list does, as it grows by one entry per file system: destinations on devices 5, 5
    // and 8 cost two syncs, and the second one on 5 shares the first one's result.
    std::vector<std::pair<dev_t, int>> synced;
    for (const auto &entry : entries) {
        if ((writersOnly && !entry.writer) || entry.descriptor() < 0)
            continue;
        const dev_t device = entry.writer ? entry.writer->device() : entry.device;
        const bool seen = std::any_of(
            synced.begin(), synced.end(), [&](const auto &done) { return done.first == device; });
        if (!seen)
            synced.emplace_back(device, ::syncfs(entry.descriptor()) == 0 ? 0 : errno);
    }
    return synced;
}

int errorOn(const std::vector<std::pair<dev_t, int>> &synced, dev_t device)
{
    // A device that no sync was run for gives 0, the same as one that synced.
    const auto it = std::find_if(
        synced.begin(), synced.end(), [&](const auto &done) { return done.first == device; });
    return it == synced.end() ? 0 : it->second;
}

} // namespace

// A capacity of 0 is raised to 1.
CommitBatch::CommitBatch(std::size_t capacity, SharedFolders *folders)
    : m_capacity(std::max<std::size_t>(capacity, 1))
    , m_folders(folders)
{
}

// Destinations left waiting are dropped: replaced ones keep the earlier content.
CommitBatch::~CommitBatch()
{
    // Only appended entries carry a bare descriptor to close here; a writer goes with its
    // unique_ptr.
    for (const Waiting &entry : m_waiting)
        if (entry.fd >= 0)
            ::close(entry.fd);
}

void CommitBatch::add(std::unique_ptr<OverwriteWriter> writer)
{
    Waiting entry;
    entry.writer = std::move(writer);
    m_waiting.push_back(std::move(entry));
}

// The batch owns fd from here on: place or the destructor closes it.
void CommitBatch::addAppended(int fd, const std::string &path, std::int64_t records)
{
    struct stat st
    {
    };
    Waiting entry;
    entry.fd = fd;
    entry.device = ::fstat(fd, &st) == 0 ? st.st_dev : 0;
    entry.path = path;
    entry.records = records;
    m_waiting.push_back(std::move(entry));
}

void CommitBatch::takeFrom(CommitBatch &other)
{
    // The entries keep their order behind those already here, so with three waiting, other's first
    // one gets index 3 in what place returns.
    for (auto &entry : other.m_waiting)
        m_waiting.push_back(std::move(entry));
    // Emptied so that other's destructor does not close descriptors that this batch now owns.
    other.m_waiting.clear();
}

std::vector<CommitBatch::Unplaced> CommitBatch::place()
{
    std::vector<Unplaced> failures;
    // The new contents first, then their names; a failed sync fails every file on it.
    const auto contents = syncFileSystems(m_waiting, true);
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        OverwriteWriter *writer = m_waiting[i].writer.get();
        if (!writer)
            continue;
        if (const int error = errorOn(contents, writer->device())) {
            writer->abort();
            failures.push_back({ i, { writer->error().path, error, false, {} } });
        } else if (!writer->place()) {
            failures.push_back({ i, writer->error() });
        }
    }
    // This second round also takes in the appended files, whose bytes the first one passed over
    // unless they share a file system with a writer.
    const auto names = syncFileSystems(m_waiting, false);
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        Waiting &entry = m_waiting[i];
        if (entry.descriptor() < 0)
            continue;
        const int error = errorOn(names, entry.writer ? entry.writer->device() : entry.device);
        if (entry.writer) {
            if (error != 0)
                failures.push_back({ i, { entry.writer->error().path, error, false, {} } });
            // Reached after a successful place too, with or without a sync error, so abort has to
            // leave a placed file as it is.
            entry.writer->abort();
        } else {
            ::close(entry.fd);
            // Marked as closed, so that nothing closes the same number again.
            entry.fd = -1;
            if (error != 0)
                failures.push_back({ i, { entry.path, error, false, {} }, true, entry.records });
        }
    }
    // The two passes report separately: a writer at 2 that fails in the first and an appended file
    // at 0 that fails in the second arrive as 2, 0.
    std::sort(failures.begin(), failures.end(),
        [](const Unplaced &a, const Unplaced &b) { return a.index < b.index; });
    m_waiting.clear();
    return failures;
}

} // namespace quendo
