// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The run dispatcher and each operation's window steps. The byte work is the cores', fed by the
// run driver.
#include "app/frm_clear.h"

#include "app/messages.h"
#include "jobs/job_outcome.h"
#include "jobs/job_output.h"
#include "jobs/line_batches.h"
#include "jobs/typed_input.h"
#include "operations/find_replace.h"
#include "operations/fixed_length.h"
#include "operations/operation_table.h"
#include "operations/stop_signals.h"
#include "operations/terminator_to_line_end.h"
#include "textfiles/record.h"
#include "textfiles/same_file.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quendo {
namespace {

constexpr std::int64_t kPreviewLimit = 4000; // lines finished before a line that is still shown
constexpr std::size_t kChunk = 64 * 1024; // bytes a yielding filter takes between clock checks

std::int32_t clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

QByteArray view(std::string_view bytes)
{
    return QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
}

// What a filter that writes a line end for a byte here and there gives for most sources: the
// room that the result view makes ahead, rather than the worst case that the output reserves.
qsizetype usualLineEndsText(std::size_t sourceSize)
{
    return qsizetype(sourceSize + sourceSize / 16 + 2);
}

} // namespace

// The window's face of a line-wise run: the views, the status and the progress, brought up to
// date at each of the pacer's pauses with what the destination took.
class Frm_clear::LineRun final : public LineBatches::Face
{
public:
    // previewEnd follows a record's text in the result view; onLine sees the last line handled,
    // as read and as its record's text, each time the window is brought up to date.
    LineRun(Frm_clear &window, std::string_view previewEnd,
        std::function<void(std::int64_t)> showProgress,
        std::function<void(std::string_view, std::string_view)> onLine)
        : m_w(window)
        , m_batches(*this, window.m_encoding.destinationStart(), previewEnd, kPreviewLimit)
        , m_showProgress(std::move(showProgress))
        , m_onLine(std::move(onLine))
    {
        // The source view receives every line again: make room for it once.
        const std::size_t size = window.m_source.sizeHint();
        window.m_c.ed_file.reserveForAppend(qsizetype(size) + qsizetype(size / 16));
    }
    // The pacer's steps end with the run, however it ends.
    ~LineRun() override { m_w.m_pacer.beforeEvents = m_w.m_pacer.afterEvents = nullptr; }
    LineRun(const LineRun &) = delete;
    LineRun &operator=(const LineRun &) = delete;

    // False when the destination field now names the source itself (the user was told).
    bool readDestination()
    {
        m_batches.setDestination(m_w.destinationPath());
        return m_w.destinationIsNotSource(m_batches.destination());
    }

    std::int64_t linesDone() const { return m_batches.done(); }

    // Runs the source through core, pausing as the window's pacer says.
    template<class Core> RunEnd run(Core &core)
    {
        Pacing &pacer = m_w.m_pacer;
        pacer.beforeEvents = [this] { return m_batches.handOver(); };
        pacer.afterEvents = [this] { return readDestination(); };
        RunEnd end = RunEnd::Stopped;
        if (pacer.pauseNow() && readDestination())
            end = runLines(m_w.m_source, core, m_batches, pacer);
        return end;
    }

    void lastLine(std::string_view asRead, std::string_view record) override
    {
        m_onLine(asRead, record);
    }
    void taken(std::size_t written, std::string_view asRead, std::string_view preview,
        std::int64_t done) override
    {
        // Counted before the views grow, which may run out of memory.
        m_w.m_linesAppended += std::int64_t(written);
        if (written == 0)
            return;
        // The write and the views' growth each take a while with many lines: the window
        // answers between them.
        m_w.m_surface.keepAnswering();
        m_w.m_c.ed_file.appendBytes(view(asRead));
        if (!preview.empty())
            m_w.m_c.ed_file_new.appendBytes(view(preview));
        m_showProgress(done);
    }
    void writeFailed(const JobOutcome &outcome, const std::string &path) override
    {
        m_w.tellOutcome(outcome, QFile::decodeName(QByteArray::fromStdString(path)));
    }
    void aside(const std::function<void()> &work) override { m_w.aside(work); }

private:
    Frm_clear &m_w;
    LineBatches m_batches;
    std::function<void(std::int64_t)> m_showProgress;
    std::function<void(std::string_view, std::string_view)> m_onLine;
};

Frm_clear::Pacing::Pacing(Frm_clear &window)
    : Pacer(std::chrono::milliseconds(20))
    , m_w(window)
{
}

bool Frm_clear::Pacing::pause()
{
    if (beforeEvents) {
        const auto start = Clock::now();
        const bool ok = beforeEvents();
        // The window's updates count against the next budget, so that the time between two
        // pauses stays near the budget.
        spentOfNextBudget(Clock::now() - start);
        if (!ok)
            return false;
    }
    m_w.m_surface.yieldToEvents();
    if (!m_w.m_state.stop_request.isEmpty())
        return false;
    return !afterEvents || afterEvents();
}

Frm_clear::Answering::Answering(Surface &surface)
    : Pacer(std::chrono::milliseconds(20))
    , m_surface(surface)
{
}

bool Frm_clear::Answering::pause()
{
    m_surface.keepAnswering();
    return true;
}

void Frm_clear::aside(const std::function<void()> &work)
{
    runAside(work, [this] { m_surface.keepAnswering(); });
}

void Frm_clear::replaceText(std::string &held, std::string &&text)
{
    // Freeing hundreds of megabytes takes longer than a repaint may wait.
    constexpr std::size_t kLarge = std::size_t(4) << 20;
    std::string old = std::exchange(held, std::move(text));
    if (old.capacity() >= kLarge)
        aside([&old] { std::string().swap(old); });
}

std::string Frm_clear::destinationPath() const
{
    return QFile::encodeName(m_c.ed_path_dest.text()).toStdString();
}

bool Frm_clear::destinationIsNotSource(const std::string &destination)
{
    if (destination.empty()) {
        m_surface.showMessage(text::kNoDestination);
        return false;
    }
    // The window's standard streams reach no one the user sees, and its other descriptors
    // are its own (the display's connection, the source): written through, a file behind one
    // would be replaced by a new file under the program that holds it open.
    if (const std::optional<int> fd = descriptorNamed(destination)) {
        m_surface.showMessage(text::destinationIsStream(m_c.ed_path_dest.text(), *fd));
        return false;
    }
    if (!sameFile(destination, QFile::encodeName(m_state.source_path).toStdString()))
        return true;
    m_surface.showMessage(text::destinationIsSource(m_c.ed_path_dest.text()));
    return false;
}

void Frm_clear::tellReadFailure()
{
    // A run that appended no record has written no file.
    tellOutcome(readFailedWith(m_source.error().error,
        m_linesAppended > 0 ? JobHolds::Records : JobHolds::Nothing, m_linesAppended));
}

void Frm_clear::tellOutcome(const JobOutcome &outcome, const QString &destination)
{
    for (const std::string &message :
        outcomeMessages(outcome, { m_state.source_path.toStdString(), destination.toStdString() }))
        m_surface.showMessage(QString::fromStdString(message));
}

bool Frm_clear::writeResult(const std::string &text)
{
    // The field may have changed while the run took the window's events.
    const std::string destination = destinationPath();
    if (!destinationIsNotSource(destination))
        return false;
    JobOutcome outcome;
    bool written = false;
    aside([&] {
        ReplacingOutput out(nullptr, FifoOpen::FailWithoutReader);
        out.setStart(m_encoding.destinationStart());
        written = out.open(destination) && out.write(text, {}) && out.write(kRecordEnd, {})
            && out.finish();
        if (!written)
            out.abandon();
        out.describe(outcome);
    });
    if (written)
        return true;
    outcome.end = JobEnd::WriteFailed;
    tellOutcome(outcome, m_c.ed_path_dest.text());
    return false;
}

bool Frm_clear::askBytes(const QString &prompt, std::string &answer, QString *typed)
{
    QString reply = m_surface.askText(prompt);
    if (typed)
        *typed = reply;
    TypedBytes encoded
        = typedBytes(m_encoding.encoding, reply.toStdString(), reply.toStdU32String());
    if (encoded.unencodable) {
        m_surface.showMessage(text::unencodable(reply, *encoded.unencodable));
        return false;
    }
    answer = std::move(encoded.bytes);
    return true;
}

void Frm_clear::RunOperation(Operation operation)
{
    m_running = true;
    m_state.stop_request.clear();
    // No second run or load may start while this one holds the source.
    enterState(WindowState::Running);
    m_c.ProgressBar1.setMin(0);
    m_c.ProgressBar1.setMax(static_cast<float>(m_state.line_count));
    m_pacer.restart();
    m_linesAppended = 0;

    const OperationRow &row = rowOf(operation);
    const bool writes = row.write != WriteMode::None;
    bool ready = m_source.open(QFile::encodeName(m_state.source_path).toStdString());
    if (!ready)
        m_surface.showMessage(text::cannotOpenSource(m_state.source_path, m_source.error().error));
    // The source may have been replaced since it was loaded.
    ready = ready && sourceFits(true);
    if (ready)
        skipByteOrderMark(m_source, m_encoding);
    if (ready && (!writes || destinationIsNotSource(destinationPath()))) {
        try {
            dispatch(row);
        } catch (const std::bad_alloc &) {
            // What the run held is freed by now; the source and the files are as it left them.
            m_surface.showMessage(text::outOfMemory(m_state.source_path, m_linesAppended));
        }
    }

    m_source.close();
    // Room made ahead for a result that did not come is given back.
    m_c.ed_file_new.expectText(0);
    enterState(WindowState::AfterRun);
    m_c.ProgressBar1.setValue(0);
    m_running = false;
}

void Frm_clear::dispatch(const OperationRow &row)
{
    std::visit(
        [&]<class Maker>(const Maker &maker) {
            if constexpr (std::is_same_v<Maker, std::monostate>)
                m_surface.showMessage(text::kSplitNotDone);
            else
                runCore(row, maker);
        },
        row.core);
}

template<class Core> void Frm_clear::runCore(const OperationRow &row, const CoreMaker<Core> &maker)
{
    // The fixed-length lines empty the result view before their prompt, the others after it.
    if constexpr (std::is_same_v<Core, FixedLengthCore>) {
        m_c.ed_file_new.setBytes({});
        m_state.step_count = 0;
        m_state.work_line.clear();
    }
    OperationInputs inputs;
    if (!askInputs(row, inputs))
        return;
    Core core = maker.make(inputs, m_encoding.encoding);
    showRun(core);
}

bool Frm_clear::askInputs(const OperationRow &row, OperationInputs &inputs)
{
    if (row.asks(kTerminator)) {
        std::string entry;
        if (!askBytes(text::kTerminatorPrompt, entry))
            return false;
        std::optional<std::string> terminator = terminatorFromEntry(entry, m_encoding.encoding);
        if (!terminator) {
            m_surface.showMessage(text::kTerminatorRefused);
            return false;
        }
        inputs.terminator = std::move(*terminator);
    }
    if (row.asks(kLength)) {
        std::string reply;
        if (!askBytes(text::kLengthPrompt, reply))
            return false;
        const std::optional<int> length = lineLengthFromReply(reply);
        if (!length) {
            m_surface.showMessage(text::kLengthRefused);
            return false;
        }
        inputs.length = *length;
    }
    // A refused find text ends the run before the second prompt.
    return (!row.asks(kFind) || askBytes(text::kFindPrompt, inputs.find))
        && (!row.asks(kReplacement) || askBytes(text::kReplacePrompt, inputs.replacement));
}

template<class Core> void Frm_clear::showRun(Core &core)
{
    if constexpr (std::is_same_v<Core, TerminatorToLineEndCore>)
        TerminatorToLineEnd(core);
    else if constexpr (std::is_same_v<Core, FixedLengthCore>)
        FixedLengthLines(core);
    else if constexpr (std::is_same_v<Core, FindReplaceCore>)
        FindAndReplace(core);
    else if constexpr (ChunkCore<Core>)
        UnixToWindows(core);
    else
        NumberLines(core);
}

template<ChunkCore Core> bool Frm_clear::filterText(Core &core)
{
    m_c.ed_file_new.setBytes({});
    m_state.text_buffer.clear();
    m_state.step_count = 0;
    WholeText out;
    out.text().reserve(core.outputRoom(m_source.sizeHint()));
    m_c.ed_file_new.expectText(usualLineEndsText(m_source.sizeHint()));
    m_answering.restart();
    const RunEnd end = runChunks(m_source, core, out, m_answering, kChunk);
    if (end == RunEnd::ReadFailed) {
        tellReadFailure();
        return false;
    }
    // Only a stop signal stops a run without pauses; what was made of the text is dropped.
    if (end == RunEnd::Stopped) {
        tellOutcome(stoppedWith(JobHolds::Nothing));
        return false;
    }
    replaceText(m_state.text_buffer, std::move(out.text()));
    m_state.step_count = clamp32(core.steps());
    return true;
}

template<ChunkCore Core> void Frm_clear::UnixToWindows(Core &core)
{
    if (!filterText(core))
        return;
    // The bar follows the characters read while their count is within its maximum.
    const float max = m_c.ProgressBar1.max();
    if (core.steps() >= 1 && max >= 1)
        m_c.ProgressBar1.setValue(std::min(static_cast<float>(core.steps()), max));
    m_c.ed_file_new.setBytes(view(m_state.text_buffer));
    m_c.StatusBar1.setSimpleText(text::kDone);
    writeResult(m_state.text_buffer);
}

void Frm_clear::TerminatorToLineEnd(TerminatorToLineEndCore &core)
{
    m_state.terminator_count = 0;
    if (!filterText(core))
        return;
    m_state.terminator_count = clamp32(core.terminators());
    if (!core.lastCharacter().empty())
        m_state.current_char = core.lastCharacter();
    // The bar follows the terminators met while their count is below the line count.
    std::int64_t shown
        = std::min<std::int64_t>(core.terminators(), std::int64_t(m_state.line_count) - 1);
    if (shown >= 1)
        m_c.ProgressBar1.setValue(static_cast<float>(shown));
    if (!writeResult(m_state.text_buffer))
        return;
    m_c.ed_file_new.setBytes(view(m_state.text_buffer));
    m_c.StatusBar1.setPanelText(1, text::kDone);
}

void Frm_clear::FixedLengthLines(FixedLengthCore &core)
{
    WholeText out;
    out.text().reserve(core.outputRoom(m_source.sizeHint()));
    m_c.ed_file_new.expectText(qsizetype(out.text().capacity()));
    if (!m_pacer.pauseNow()) {
        tellOutcome(stoppedWith(JobHolds::Nothing));
        return;
    }
    switch (runChunks(m_source, core, out, m_pacer, kChunk)) {
    case RunEnd::Stopped:
        m_state.step_count = clamp32(core.steps());
        tellOutcome(stoppedWith(JobHolds::Nothing));
        return;
    case RunEnd::ReadFailed:
        tellReadFailure();
        return;
    case RunEnd::Done:
    case RunEnd::SinkFailed:
        break;
    }
    replaceText(m_state.work_line, std::move(out.text()));
    m_state.step_count = clamp32(core.steps());
    m_c.ed_file_new.setBytes(view(m_state.work_line));
    const bool written = writeResult(m_state.work_line);
    m_c.ProgressBar1.setValue(0);
    if (!written)
        return;
    m_c.StatusBar1.setSimpleText(text::kDone);
}

void Frm_clear::tellLineRunEnd(RunEnd end, std::int64_t linesDone, std::int64_t reported)
{
    if (m_source.failed()) {
        tellReadFailure();
        return;
    }
    if (!m_state.stop_request.isEmpty() || (end == RunEnd::Stopped && stopSignal() != 0)) {
        tellOutcome(stoppedWith(JobHolds::Records, linesDone));
        return;
    }
    if (end == RunEnd::Done)
        m_surface.showMessage(QString::fromStdString(linesReadSummary(reported)));
}

void Frm_clear::FindAndReplace(FindReplaceCore &core)
{
    m_c.ed_file_new.setBytes({});
    m_state.step_count = 0;
    LineRun run(
        *this, kRecordEnd,
        [this](std::int64_t done) {
            // The status names the lines finished before the last one handled.
            m_c.StatusBar1.setSimpleText(text::kLineProgress + QString::number(done - 1));
            if (m_c.ProgressBar1.max() >= static_cast<float>(done))
                m_c.ProgressBar1.setValue(static_cast<float>(done));
            else if (m_c.ProgressBar1.max() >= 1)
                m_c.ProgressBar1.setValue(m_c.ProgressBar1.max());
        },
        [this](std::string_view, std::string_view record) { m_state.work_line = record; });
    const RunEnd end = run.run(core);
    m_state.step_count = clamp32(run.linesDone());
    tellLineRunEnd(end, run.linesDone(), core.reported());
}

template<LineCore Core> void Frm_clear::NumberLines(Core &core)
{
    m_c.ed_file_new.setBytes({});
    // The numbered text ends with its own CR LF; the record adds another.
    LineRun run(
        *this, {},
        [this](std::int64_t done) {
            m_c.StatusBar1.setSimpleText(text::kLineProgress + QString::number(done));
            // A source that grew since it was loaded keeps the bar full rather than past its
            // end.
            m_c.ProgressBar1.setValue(std::min(static_cast<float>(done), m_c.ProgressBar1.max()));
        },
        [this](std::string_view asRead, std::string_view) { m_state.work_line = asRead; });
    const RunEnd end = run.run(core);
    tellLineRunEnd(end, run.linesDone(), core.reported());
}

} // namespace quendo
