// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/job_outcome.h"

#include "textfiles/file_messages.h"

#include <string_view>

namespace quendo {
namespace {

// A stream gets an empty text, so the read failure is told with no word on the destination.
std::string_view afterReadFailure(JobHolds holds)
{
    switch (holds) {
    case JobHolds::Nothing:
        return messages::kNothingWritten;
    case JobHolds::Unchanged:
        return messages::kDestinationUnchanged;
    case JobHolds::Records:
        return messages::kLinesReadKept;
    case JobHolds::Stream:
        break;
    }
    return {};
}

} // namespace

std::string writeFailure(const JobOutcome &outcome, const JobNames &names)
{
    const FileError &error = outcome.writeError;
    switch (outcome.output) {
    case JobOutput::Replace:
        return messages::cannotWriteDestination(names.destination, error.error, error.folder);
    case JobOutput::Append:
        // The message gets the place of the record that failed, counted from 1: with 3 records
        // taken, it is the 4th.
        return messages::cannotAppendDestination(
            names.destination, outcome.records + 1, error.error, error.partialRecordLeft);
    case JobOutput::Stdout:
        return messages::cannotWriteStdout(error.error);
    case JobOutput::Stream:
        break;
    }
    // Stream breaks out to here, so that a value outside the enum still gets a message.
    return messages::cannotWriteStream(names.destination, error.error);
}

std::vector<std::string> outcomeMessages(const JobOutcome &outcome, const JobNames &names)
{
    switch (outcome.end) {
    case JobEnd::Done:
        return {};
    case JobEnd::Stopped:
        // An append is described as JobHolds::Records even when it took nothing, so a stop before
        // its first record gives the message with a count of 0.
        if (outcome.holds == JobHolds::Nothing || outcome.holds == JobHolds::Unchanged)
            return { messages::stoppedNothingWritten() };
        return { messages::stoppedAfterLines(outcome.records) };
    case JobEnd::ReadFailed: {
        std::vector<std::string> told { messages::cannotReadSource(
            names.source, outcome.readError, afterReadFailure(outcome.holds)) };
        // The output's own error was copied into writeError, apart from readError, so this second
        // message can tell why the close failed.
        if (outcome.closeFailed)
            told.push_back(writeFailure(outcome, names));
        return told;
    }
    case JobEnd::WriteFailed:
        break;
    }
    return { writeFailure(outcome, names) };
}

std::string linesReadSummary(std::int64_t lines)
{
    return "Linee analizzate: " + std::to_string(lines);
}

} // namespace quendo
