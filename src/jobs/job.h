// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One job: a prepared source fed through an operation's core by the run driver into one of the
// outputs, and how it ended. A stop request is the pacer's pause that says no, or a stop
// signal, seen between two pieces of work.
#include "jobs/job_outcome.h"
#include "jobs/job_output.h"
#include "operations/operation_table.h"
#include "operations/run_driver.h"
#include "textfiles/source_channel.h"

#include <cstdint>

namespace quendo {

// Runs source through core into out; linesRead becomes what a line-wise core's closing line
// counts, and stays as it was for a whole-text core. For a caller that reads the core after
// the run (the window shows its counts).
template<class Core>
RunEnd feedCore(
    Core &core, SourceChannel &source, Output &out, Pacer &pacer, std::int64_t &linesRead)
{
    if constexpr (ChunkCore<Core>) {
        ChunkOutput sink(out);
        return runChunks(source, core, sink, pacer);
    } else {
        LineOutput sink(out);
        const RunEnd end = runLines(source, core, sink, pacer);
        linesRead = core.reported();
        return end;
    }
}

// Runs source through the core that maker makes of inputs into out, in UTF-16 for a UTF-16
// source; linesRead becomes what a line-wise core's closing line counts, and stays as it was
// for a whole-text core.
RunEnd feedJob(const AnyCoreMaker &maker, const OperationInputs &inputs, Encoding encoding,
    SourceChannel &source, Output &out, Pacer &pacer, std::int64_t &linesRead);

// Finishes or abandons out as end asks, and tells how the job ended and what out holds.
JobOutcome endJob(RunEnd end, Output &out, const SourceChannel &source);

} // namespace quendo
