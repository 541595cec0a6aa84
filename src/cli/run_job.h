#pragma once
// One source worked through into its destination.
#include "cli/options.h"

#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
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
    explicit SourceFiles(const std::vector<std::string> &sources);
    bool holds(const std::string &path) const;

private:
    std::set<std::pair<dev_t, ino_t>> m_files;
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
};

// A source "-" is the standard input, a destination "-" the standard output. Problems are
// reported on stderr. Returns the exit status for this source.
int runJob(const Options &options, const std::string &source, const std::string &destination,
    const CallContext &call = {});

// Puts what waits in batch in place; reports each destination that could not take its new
// content and returns the exit status for them.
int placeBatch(CommitBatch &batch);

// The destination that the window proposes for source.
std::string defaultDestination(const std::string &source);

} // namespace quendo::cli
