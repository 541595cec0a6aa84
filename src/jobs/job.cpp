// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/job.h"

#include "jobs/encoded_output.h"

#include <type_traits>
#include <variant>

namespace quendo {

RunEnd feedJob(const AnyCoreMaker &maker, const OperationInputs &inputs, Encoding encoding,
    SourceChannel &source, Output &out, Pacer &pacer, std::int64_t &linesRead)
{
    return std::visit(
        [&]<class Maker>(const Maker &m) {
            // A maker that holds no core ends as Done with nothing read or written, and linesRead
            // stays as it was.
            if constexpr (std::is_same_v<Maker, std::monostate>) {
                return RunEnd::Done;
            } else {
                auto core = m.make(inputs, encoding);
                if (isUtf16(encoding)) {
                    Utf16Output encoded(out, encoding == Encoding::Utf16Le, source);
                    return feedCore(core, source, encoded, pacer, linesRead);
                }
                return feedCore(core, source, out, pacer, linesRead);
            }
        },
        maker);
}

JobOutcome endJob(RunEnd end, Output &out, const SourceChannel &source)
{
    JobOutcome outcome;
    switch (end) {
    case RunEnd::Stopped:
        // An output that fails to be abandoned turns the stop into a write failure.
        outcome.end = out.abandon() ? JobEnd::Stopped : JobEnd::WriteFailed;
        break;
    case RunEnd::SinkFailed:
        out.abandon();
        outcome.end = JobEnd::WriteFailed;
        break;
    case RunEnd::ReadFailed:
        outcome.end = JobEnd::ReadFailed;
        outcome.readError = source.error().error;
        // The read error stays the main end; a failed abandon is only flagged, so that
        // outcomeMessages can tell both.
        outcome.closeFailed = !out.abandon();
        break;
    case RunEnd::Done:
        if (!out.finish())
            outcome.end = JobEnd::WriteFailed;
        break;
    }
    // Asked last, since finish and abandon can still change the error and the record count that it
    // copies; it leaves end as set above.
    out.describe(outcome);
    return outcome;
}

} // namespace quendo
