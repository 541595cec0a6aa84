// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/run_job.h"

#include "cli/messages.h"
#include "cli/progress.h"
#include "jobs/destination_check.h"
#include "jobs/encoded_output.h"
#include "jobs/job.h"
#include "jobs/job_outcome.h"
#include "jobs/job_output.h"
#include "jobs/job_source.h"
#include "operations/operation_table.h"
#include "operations/run_driver.h"
#include "operations/run_driver_pipeline.h"
#include "operations/stop_signals.h"
#include "textfiles/case_fold.h"
#include "textfiles/commit_batch.h"
#include "textfiles/destination_rule.h"
#include "textfiles/judge_ranges.h"
#include "textfiles/same_file.h"
#include "textfiles/source_channel.h"
#include "textfiles/source_encoding.h"
#include "textfiles/utf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace quendo::cli {
namespace {

// One line of a job's messages, to stderr or to where the call gathers them.
void say(const CallContext &call, const std::string &line)
{
    if (call.messages)
        call.messages->append(line).push_back('\n');
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void report(const CallContext &call, const std::string &message)
{
    say(call, "quendo-cli: " + message);
}

// Whether the two encodings could give this source different bytes; when not, the pass that
// judges the whole source is spared.
bool encodingMatters(const Options &options, SourceChannel &src)
{
    const bool mark = startsWithUtf8Bom(src.peek(kUtf8Bom.size()));
    const auto beyondAscii = [](const std::optional<TypedText> &typed) {
        return typed && std::any_of(typed->text.begin(), typed->text.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
    };
    switch (rowOf(options.operation).encodingUse) {
    case EncodingUse::None:
        return false;
    case EncodingUse::Mark:
        return mark;
    case EncodingUse::MarkAndInputs:
    case EncodingUse::MarkInputsAndFolds:
        break;
    case EncodingUse::Characters:
        return true;
    }
    if (mark || beyondAscii(options.terminator) || beyondAscii(options.length)
        || beyondAscii(options.find) || beyondAscii(options.replacement))
        return true;
    // In UTF-8 the Kelvin sign is detected as a k and the long s as an s; in the code page
    // their bytes are no letter.
    const auto foldsFromWide = [](const std::optional<TypedText> &typed) {
        return typed && std::any_of(typed->text.begin(), typed->text.end(), [](char c) {
            return kAsciiFoldsOfWide.find(char(std::tolower(static_cast<unsigned char>(c))))
                != std::string_view::npos;
        });
    };
    return rowOf(options.operation).encodingUse == EncodingUse::MarkInputsAndFolds
        && foldsFromWide(options.find);
}

// Runs the job as feedJob does; a regular file named alone in its call (overlap) on several
// threads where it is large enough. Standard input, pipes and devices go one piece after
// another, and so do the jobs of a batch, which run beside each other already.
RunEnd feed(const AnyCoreMaker &maker, const OperationInputs &inputs, Encoding encoding,
    SourceChannel &src, Output &out, Pacer &pacer, std::int64_t &linesRead, bool overlap)
{
    if (!overlap)
        return feedJob(maker, inputs, encoding, src, out, pacer, linesRead);
    return std::visit(
        [&]<class Maker>(const Maker &m) {
            if constexpr (std::is_same_v<Maker, std::monostate>) {
                return feedJob(maker, inputs, encoding, src, out, pacer, linesRead);
            } else {
                using Core = typename Maker::Made;
                auto make = [&] { return m.make(inputs, encoding); };
                // A UTF-16 source's chunks are its UTF-8 form, written back in its UTF-16.
                Utf16Output utf16(out, encoding == Encoding::Utf16Le, src);
                Output &to = isUtf16(encoding) ? static_cast<Output &>(utf16) : out;
                // The workers encode a UTF-16 source's chunks: their outputs go to out as they
                // are.
                auto run = [&](auto &sink, std::int64_t &reported) {
                    if (isUtf16(encoding))
                        return runPipelinedUtf16<Core>(src, src.sizeHint(),
                            encoding == Encoding::Utf16Le, make, sink, out, pacer, reported);
                    return runPipelined<Core>(src, src.sizeHint(), make, sink, pacer, reported);
                };
                if constexpr (!PipelinedCore<Core>) {
                    return feedJob(maker, inputs, encoding, src, out, pacer, linesRead);
                } else if constexpr (ChunkCore<Core>) {
                    ChunkOutput sink(to);
                    std::int64_t uncounted = 0;
                    return run(sink, uncounted);
                } else {
                    LineOutput sink(to);
                    return run(sink, linesRead);
                }
            }
        },
        maker);
}

} // namespace

std::string defaultDestination(const std::string &source)
{
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return defaultDestination(source, ec ? std::filesystem::path() : here);
}

std::string defaultDestination(const std::string &source, const std::filesystem::path &here)
{
    // The rule takes the full path, as the window does with the file it loads; the name it
    // gives is then put after the source's folder as typed, in which it lies.
    const std::u32string fullPath
        = decodeUtf8Escaped(here.empty() ? source : (here / source).string());
    const std::u32string typed = decodeUtf8Escaped(source);
    std::u32string destination(folderPartOf(typed));
    destination += fileNameOf(destinationFor(fullPath, fullPath));
    return encodeUtf8Escaped(destination);
}

std::vector<std::pair<std::size_t, std::string>> placeBatch(CommitBatch &batch)
{
    std::vector<std::pair<std::size_t, std::string>> unplaced;
    for (const CommitBatch::Unplaced &failed : batch.place()) {
        const FileError &error = failed.error;
        std::string line;
        const JobOutcome outcome = failed.appended
            ? writeFailedWith(JobOutput::Append, error, failed.records)
            : writeFailedWith(JobOutput::Replace, error);
        say({ .messages = &line }, "quendo-cli: " + writeFailure(outcome, { {}, error.path }));
        unplaced.emplace_back(failed.index, std::move(line));
    }
    return unplaced;
}

void SourceFiles::add(const FileIdentity &file)
{
    m_files.insert(file);
}

bool SourceFiles::holds(const std::optional<FileIdentity> &file) const
{
    return file && m_files.contains(*file);
}

int runJob(const Options &options, const std::string &source, const std::string &destination,
    const CallContext &call)
{
    SourceChannel src;
    const std::string sourceName = source == "-" ? std::string(text::kStdin) : source;
    if (source == "-" && call.stdinClosed) {
        report(call, text::cannotOpenSource(sourceName, EBADF));
        return kFileFailed;
    }
    // A destination that names one of the program's descriptors (/dev/stdout, /dev/fd/3) is
    // that stream, as "-" is: the file behind it is written where it stands, not replaced.
    // Looked for before the source takes a descriptor of its own, and only in what -o gives:
    // a proposed destination ends in "_New." and never names a descriptor's number.
    std::optional<int> stream;
    if (destination == "-")
        stream = STDOUT_FILENO;
    else if (options.output)
        stream = descriptorNamed(destination);
    if ((stream == STDOUT_FILENO && call.stdoutClosed)
        || (stream == STDERR_FILENO && call.stderrClosed)) {
        report(call,
            stream == STDOUT_FILENO ? text::cannotWriteStdout(EBADF)
                                    : text::cannotWriteStream(destination, EBADF));
        return kFileFailed;
    }
    if (source == "-") {
        src.attach(STDIN_FILENO, sourceName);
    } else if (!src.open(source)) {
        report(call, text::cannotOpenSource(source, src.error().error));
        return kFileFailed;
    }
    // One look at what the destination names serves both checks below.
    const std::optional<FileIdentity> reached
        = stream ? std::nullopt : existingIdentityOf(destination);
    if (isTheSource(source, src, stream, reached)) {
        report(call, text::destinationIsSource(destination));
        if (call.destinationRefused)
            *call.destinationRefused = true;
        return kFileFailed;
    }
    if (!stream && call.sources && call.sources->holds(reached)) {
        report(call, text::destinationIsAnotherSource(destination));
        if (call.destinationRefused)
            *call.destinationRefused = true;
        return kFileFailed;
    }
    // The source's encoding, then what the options give in it; nothing is written before.
    const bool named = source != "-" && src.fileType() == S_IFREG && !call.batch;
    EncodingChoice choice { options.encoding, !options.encoding && encodingMatters(options, src) };
    // A large file named alone is judged in ranges on several threads, as it is then run; a
    // UTF-16 or UTF-32 one is told by its first bytes, as before.
    if (named && choice.judge && !choice.forced && !wideEncodingOf(src))
        if (const unsigned threads = pipeline::workersFor({}, src.sizeHint()); threads > 1)
            choice.forced = judgeInRanges(source, threads);
    const PreparedSource prepared = prepareSource(src, source, choice);
    if (prepared.wide) {
        report(call, text::wideSourceRefused(sourceName, *prepared.wide));
        return kRefused;
    }
    const SourceEncoding &encoding = prepared.encoding;
    OperationInputs inputs;
    if (std::string message;
        inputsFor(options, encoding.encoding, inputs, message) != InputCheck::Taken) {
        report(call, call.nameInSummary ? messages::shownName(source) + ": " + message : message);
        return kRefused;
    }

    std::unique_ptr<Output> out;
    if (stream) {
        out = std::make_unique<StreamOutput>(*stream, destination);
    } else if (rowOf(options.operation).write == WriteMode::Append && !options.truncate) {
        out = std::make_unique<AppendingOutput>(destination, call.batch);
    } else {
        auto replacing = std::make_unique<ReplacingOutput>(call.batch);
        if (!replacing->open(destination)) {
            JobOutcome outcome;
            replacing->describe(outcome);
            report(call, writeFailure(outcome, { sourceName, destination }));
            return kFileFailed;
        }
        out = std::move(replacing);
    }
    out->setStart(encoding.destinationStart());

    Progress progress(
        sourceName, src.sizeHint(), src.sourceOffset(), call.bytesRead, options.quiet);
    std::int64_t linesRead = -1;
    const RunEnd end = feed(rowOf(options.operation).core, inputs, encoding.encoding, src, *out,
        progress, linesRead, named);
    progress.clear();
    // Only a stop signal stops the command line; main then ends by it.
    const JobOutcome outcome = endJob(end, *out, src);
    // A reader of the standard output that went away after taking some of it ends the program
    // quietly by SIGPIPE, as the shell's tools end.
    if (outcome.end != JobEnd::Done) {
        if (outcome.end == JobEnd::WriteFailed && out->readerGone())
            quendo::stopByClosedOutput();
        else
            for (const std::string &message : outcomeMessages(outcome, { sourceName, destination }))
                report(call, message);
        return kFileFailed;
    }
    if (linesRead >= 0 && !options.quiet) {
        const std::string prefix
            = call.nameInSummary ? messages::shownName(source) + ": " : std::string();
        say(call, prefix + linesReadSummary(linesRead));
    }
    return kSucceeded;
}

} // namespace quendo::cli
