#pragma once
// One source worked through into its destination.
#include "cli/options.h"

#include <string>

namespace quendo::cli {

inline constexpr int kSucceeded = 0;
inline constexpr int kRefused = 1;
inline constexpr int kFileFailed = 2;

// A source "-" is the standard input, a destination "-" the standard output. Problems are
// reported on stderr; the summary line names the source when nameInSummary is set. Returns
// the exit status for this source.
int runJob(const Options &options, const std::string &source, const std::string &destination,
    bool nameInSummary);

// The destination that the window proposes for source.
std::string defaultDestination(const std::string &source);

} // namespace quendo::cli
