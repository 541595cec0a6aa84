// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How one run of a source into its destination ended, and the one wording of each end for both
// programs. What only one program says (its remedies, its status texts) stays with it.
#include "textfiles/file_errors.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quendo {

enum class JobEnd {
    Done,
    Stopped, // by the user or by a stop signal
    ReadFailed, // the source could not be read to its end
    WriteFailed, // the destination did not take the output
};

// Where the output went.
enum class JobOutput {
    Replace, // a file rewritten all or nothing
    Append, // records added after a file's content
    Stdout, // the standard output
    Stream, // another open descriptor that the destination names
};

// What the destination holds after a run that did not end Done.
enum class JobHolds {
    Nothing, // no file was written
    Unchanged, // the destination is as before the run
    Records, // the records that the run handed on (records)
    Stream, // a stream holds what was written to it
};

struct JobOutcome
{
    JobEnd end = JobEnd::Done;
    JobOutput output = JobOutput::Replace;
    JobHolds holds = JobHolds::Unchanged;
    std::int64_t records = 0; // the whole records that the destination took
    int readError = 0; // errno of a failed read
    FileError writeError; // of a failed write; its path is not used
    // After a read failure, the destination could not be closed as its mode keeps it either.
    bool closeFailed = false;
};

// The outcomes as a run meets them.
inline JobOutcome stoppedWith(JobHolds holds, std::int64_t records = 0)
{
    JobOutcome outcome;
    outcome.end = JobEnd::Stopped;
    outcome.holds = holds;
    outcome.records = records;
    return outcome;
}
inline JobOutcome readFailedWith(int error, JobHolds holds, std::int64_t records = 0)
{
    JobOutcome outcome = stoppedWith(holds, records);
    outcome.end = JobEnd::ReadFailed;
    outcome.readError = error;
    return outcome;
}
inline JobOutcome writeFailedWith(JobOutput output, FileError error, std::int64_t records = 0)
{
    JobOutcome outcome;
    outcome.end = JobEnd::WriteFailed;
    outcome.output = output;
    outcome.records = records;
    outcome.writeError = std::move(error);
    return outcome;
}

// The names that the messages show, in UTF-8, as the program shows them.
struct JobNames
{
    std::string source;
    std::string destination;
};

// What the user is told of an outcome that is not Done, one message after another: the read
// failure, with what became of the destination, then the write failure if there was one.
std::vector<std::string> outcomeMessages(const JobOutcome &outcome, const JobNames &names);
// What the destination took when it failed to take the rest.
std::string writeFailure(const JobOutcome &outcome, const JobNames &names);
// The closing line of a line-wise run: the lines its core counted.
std::string linesReadSummary(std::int64_t lines);

} // namespace quendo
