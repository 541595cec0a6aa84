// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One source worked through into its destination.
#include "cli/options.h"
#include "textfiles/same_file.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quendo {
class CommitBatch;
}

namespace quendo::cli {

inline constexpr int kSucceeded = 0;
inline constexpr int kRefused = 1;
inline constexpr int kFileFailed = 2;

// The files that the sources of one call name, so that none of them is written as another's
// destination before it is read.
class SourceFiles
{
public:
    void add(const FileIdentity &file);
    bool holds(const std::optional<FileIdentity> &file) const;

private:
    std::set<FileIdentity> m_files;
};

// What the sources of one call share.
struct CallContext
{
    bool nameInSummary = false; // the summary line names the source
    CommitBatch *batch = nullptr; // replaced files wait here, to be put in place by placeBatch
    const SourceFiles *sources = nullptr;
    // Closed when the program started (and opened on /dev/null since): "-" is refused.
    bool stdinClosed = false;
    bool stdoutClosed = false;
    bool stderrClosed = false; // a destination that names it is refused as well
    // A job among others at once: its messages gather here, each line with its end, instead of
    // going to stderr, and the bytes it reads are added here instead of moving a bar.
    std::string *messages = nullptr;
    std::atomic<std::uint64_t> *bytesRead = nullptr;
    // Set when the destination is refused (the source itself, another source), which a summary
    // counts among the refused sources although the exit status is that of a failed file.
    bool *destinationRefused = nullptr;
};

// A source "-" is the standard input, a destination "-" the standard output. Problems are
// reported on stderr, or gathered in call.messages. Returns the exit status for this source.
int runJob(const Options &options, const std::string &source, const std::string &destination,
    const CallContext &call = {});

// Puts what waits in batch in place and on disk; gives, in the batch's order, the place of each
// destination that failed and the message line that tells it.
std::vector<std::pair<std::size_t, std::string>> placeBatch(CommitBatch &batch);

// The destination that the window proposes for source.
std::string defaultDestination(const std::string &source);
// The same from the current folder here, known already (empty where it cannot be known: the
// source is then taken as typed), for many sources at once.
std::string defaultDestination(const std::string &source, const std::filesystem::path &here);

} // namespace quendo::cli
