// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The sources of one call, worked on by several jobs at once (-j). Each source's messages are
// gathered and printed together, in the order of the sources, and replaced destinations are
// put in place in that order too, so that what the user reads and the exit status are those
// of one job. On a terminal a bar shows the files done and the bytes read, and a summary ends
// the batch.
#include "cli/options.h"
#include "textfiles/same_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quendo::cli {

struct CallContext;

// Works through every source of options into its destination; gives the exit status. call
// tells what the program found at its start; the rest of it is filled in here.
int runSources(const Options &options, const CallContext &call);

// Whether two sources of one call have the same destination, by the identities their
// destinations reach: such sources are worked on one after another, in their order.
bool destinationsMeet(const std::vector<FileIdentity> &reached);

// A byte count as the bar shows it: "512 byte", "12,3 kB", "1,2 GB" (powers of 1000).
std::string byteCount(std::uint64_t bytes);

} // namespace quendo::cli
