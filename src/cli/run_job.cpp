#include "cli/run_job.h"

#include "cli/messages.h"
#include "cli/progress.h"
#include "operations/find_replace.h"
#include "operations/fixed_length.h"
#include "operations/line_numbering.h"
#include "operations/terminator_to_line_end.h"
#include "operations/unix_to_windows.h"
#include "textfiles/append_writer.h"
#include "textfiles/codepage.h"
#include "textfiles/destination_rule.h"
#include "textfiles/overwrite_writer.h"
#include "textfiles/record.h"
#include "textfiles/same_file.h"
#include "textfiles/source_channel.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quendo::cli {
namespace {

// Output gathered before a write, and the longest piece of a line held at once.
constexpr std::size_t kChunk = 1 << 20;
// Records gathered before a write, so that a file of empty lines keeps few offsets.
constexpr std::size_t kRecordsPerWrite = 1 << 16;

using RecordEnds = std::vector<std::size_t>;

void report(const std::string &message)
{
    std::fprintf(stderr, "quendo-cli: %s\n", message.c_str());
}

// Where one source's result goes.
class Output
{
public:
    virtual ~Output() = default;
    // recordEnds: the offset just past each record that ends within bytes.
    virtual bool write(std::string_view bytes, const RecordEnds &recordEnds) = 0;
    // All is written: the destination takes its new content.
    virtual bool finish() = 0;
    // The source failed: the destination keeps what its mode keeps. False on a write failure.
    virtual bool abandon() = 0;
    virtual std::string failure() const = 0;
    // What became of the destination after a source that could not be read to its end.
    virtual std::string afterReadFailure() const = 0;
};

// The all-or-nothing rewrite of a file.
class ReplacingOutput final : public Output
{
public:
    bool open(const std::string &path)
    {
        m_path = path;
        m_buffer.reserve(kChunk);
        return m_writer.open(path);
    }
    bool write(std::string_view bytes, const RecordEnds &) override
    {
        if (m_buffer.size() + bytes.size() < kChunk) {
            m_buffer.append(bytes);
            return true;
        }
        if (!m_buffer.empty() && !m_writer.write(m_buffer))
            return false;
        m_buffer.clear();
        if (bytes.size() >= kChunk)
            return m_writer.write(bytes);
        m_buffer.append(bytes);
        return true;
    }
    bool finish() override
    {
        return (m_buffer.empty() || m_writer.write(m_buffer)) && m_writer.commit();
    }
    bool abandon() override
    {
        m_writer.abort();
        return true;
    }
    std::string failure() const override
    {
        return text::cannotWriteDestination(m_path, m_writer.error().error);
    }
    std::string afterReadFailure() const override { return text::destinationUnchanged(); }

private:
    std::string m_path;
    std::string m_buffer;
    OverwriteWriter m_writer;
};

// Records added after a file's present content.
class AppendingOutput final : public Output
{
public:
    explicit AppendingOutput(std::string path)
        : m_path(std::move(path))
    {
    }
    bool write(std::string_view bytes, const RecordEnds &recordEnds) override
    {
        // Opened at the first record, so that an empty source leaves no file, as in the window.
        if (!m_writer.isOpen() && (m_writer.failed() || !m_writer.open(m_path)))
            return false;
        return m_writer.writeRecords(bytes, recordEnds);
    }
    bool finish() override { return m_writer.close(); }
    bool abandon() override { return m_writer.close(); }
    std::string failure() const override
    {
        return text::cannotAppendDestination(
            m_path, m_writer.recordsWritten() + 1, m_writer.error().error);
    }
    std::string afterReadFailure() const override { return text::linesReadKept(); }

private:
    std::string m_path;
    AppendWriter m_writer;
};

class StdoutOutput final : public Output
{
public:
    StdoutOutput() { m_writer.attach(STDOUT_FILENO, "-"); }
    bool write(std::string_view bytes, const RecordEnds &) override
    {
        return m_writer.write(bytes);
    }
    bool finish() override { return m_writer.close(); }
    bool abandon() override { return m_writer.close(); }
    std::string failure() const override { return text::cannotWriteStdout(m_writer.error().error); }
    std::string afterReadFailure() const override { return {}; }

private:
    AppendWriter m_writer;
};

// Whether writing the destination would change the source being read.
bool isTheSource(const std::string &source, const std::string &destination)
{
    if (source != "-" && destination != "-")
        return sameFile(destination, source);
    if (source == "-" && destination == "-")
        return false;
    const int fd = source == "-" ? STDIN_FILENO : STDOUT_FILENO;
    const std::string &path = source == "-" ? destination : source;
    struct stat a
    {
    }, b {};
    if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0)
        return false;
    return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Outcome { Done, ReadFailed, WriteFailed };

// The byte-wise operations: the whole source through feed, then finish, then the record's CR LF.
template<class Feed, class Finish>
Outcome eachChunk(SourceChannel &src, Output &out, Progress &progress, Feed feed, Finish finish)
{
    std::string buffer;
    for (std::string_view chunk = src.buffered(); !chunk.empty(); chunk = src.buffered()) {
        feed(chunk, buffer);
        src.consume(chunk.size());
        if (buffer.size() >= kChunk) {
            if (!out.write(buffer, {}))
                return Outcome::WriteFailed;
            buffer.clear();
        }
        progress.update(src.offset());
    }
    if (src.failed())
        return Outcome::ReadFailed;
    finish(buffer);
    buffer += kRecordEnd;
    return out.write(buffer, {}) ? Outcome::Done : Outcome::WriteFailed;
}

// The line-wise operations: each line, read in bounded pieces, becomes one record.
template<class LineOp>
Outcome eachLine(SourceChannel &src, Output &out, Progress &progress, LineOp &op)
{
    std::string buffer;
    RecordEnds ends;
    const auto flush = [&] {
        const bool ok = out.write(buffer, ends);
        buffer.clear();
        ends.clear();
        return ok;
    };
    while (!src.atEnd()) {
        op.begin(buffer);
        bool ended = false;
        while (!ended && !src.atEnd()) {
            ended = op.read(src, buffer);
            if (buffer.size() >= kChunk && !flush())
                return Outcome::WriteFailed;
        }
        op.end(buffer);
        buffer += kRecordEnd;
        ends.push_back(buffer.size());
        if ((buffer.size() >= kChunk || ends.size() >= kRecordsPerWrite) && !flush())
            return Outcome::WriteFailed;
        progress.update(src.offset());
    }
    if (!buffer.empty() && !flush())
        return Outcome::WriteFailed;
    return src.failed() ? Outcome::ReadFailed : Outcome::Done;
}

struct ReplaceLines
{
    FindReplaceCore core;
    std::string part;

    void begin(std::string &) { }
    bool read(SourceChannel &src, std::string &out)
    {
        part.clear();
        const bool ended = src.readLinePart(part, kChunk);
        core.feedLine(part, out);
        return ended;
    }
    void end(std::string &out) { core.endLine(out); }
};

struct NumberLines
{
    LineNumberingCore core;

    void begin(std::string &out) { core.beginLine(out); }
    bool read(SourceChannel &src, std::string &out) { return src.readLinePart(out, kChunk); }
    // The numbered text ends with its own CR LF; the record adds another.
    void end(std::string &out) { core.endLine(out); }
};

} // namespace

std::string defaultDestination(const std::string &source)
{
    const std::u32string path = decodeUtf8Escaped(source);
    return encodeUtf8Escaped(destinationFor(path, path));
}

int runJob(const Options &options, const std::string &source, const std::string &destination,
    bool nameInSummary)
{
    SourceChannel src;
    const std::string sourceName = source == "-" ? std::string(text::kStdin) : source;
    if (source == "-") {
        src.attach(STDIN_FILENO, sourceName);
    } else if (!src.open(source)) {
        report(text::cannotOpenSource(source, src.error().error));
        return kFileFailed;
    }
    if (isTheSource(source, destination)) {
        report(text::destinationIsSource(destination));
        return kFileFailed;
    }

    std::unique_ptr<Output> out;
    if (destination == "-") {
        out = std::make_unique<StdoutOutput>();
    } else if (appendsLines(options.operation) && !options.truncate) {
        out = std::make_unique<AppendingOutput>(destination);
    } else {
        auto replacing = std::make_unique<ReplacingOutput>();
        if (!replacing->open(destination)) {
            report(replacing->failure());
            return kFileFailed;
        }
        out = std::move(replacing);
    }

    Progress progress(sourceName, src.sizeHint());
    Outcome outcome = Outcome::Done;
    std::int64_t linesRead = -1;
    const auto nothingOwed = [](std::string &) {};
    switch (options.operation) {
    case Operation::Unix: {
        UnixToWindowsCore core;
        outcome = eachChunk(
            src, *out, progress, [&](std::string_view in, std::string &o) { core.feed(in, o); },
            nothingOwed);
        break;
    }
    case Operation::Ascii: {
        TerminatorToLineEndCore core(options.terminator);
        outcome = eachChunk(
            src, *out, progress, [&](std::string_view in, std::string &o) { core.feed(in, o); },
            nothingOwed);
        break;
    }
    case Operation::FixLen: {
        FixedLengthCore core(options.length);
        outcome = eachChunk(
            src, *out, progress, [&](std::string_view in, std::string &o) { core.feed(in, o); },
            [&](std::string &o) { core.finish(o); });
        break;
    }
    case Operation::Replace: {
        ReplaceLines op { FindReplaceCore(options.find, options.replacement), {} };
        outcome = eachLine(src, *out, progress, op);
        linesRead = op.core.matches();
        break;
    }
    case Operation::Number: {
        NumberLines op;
        outcome = eachLine(src, *out, progress, op);
        linesRead = op.core.lines();
        break;
    }
    }
    progress.clear();

    switch (outcome) {
    case Outcome::WriteFailed:
        out->abandon();
        report(out->failure());
        return kFileFailed;
    case Outcome::ReadFailed: {
        const bool kept = out->abandon();
        report(text::cannotReadSource(sourceName, src.error().error, out->afterReadFailure()));
        if (!kept)
            report(out->failure());
        return kFileFailed;
    }
    case Outcome::Done:
        if (!out->finish()) {
            report(out->failure());
            return kFileFailed;
        }
        break;
    }
    if (linesRead >= 0 && !options.quiet) {
        const std::string prefix = nameInSummary ? source + ": " : std::string();
        std::fprintf(stderr, "%s%.*s%lld\n", prefix.c_str(), int(text::kLinesRead.size()),
            text::kLinesRead.data(), static_cast<long long>(linesRead));
    }
    return kSucceeded;
}

} // namespace quendo::cli
