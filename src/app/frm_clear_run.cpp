// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The run dispatcher and each operation's window steps. The byte work is the cores', fed by the
// run driver on the job's thread; the window's thread shows what the job hands it.
#include "app/frm_clear.h"

#include "app/messages.h"
#include "jobs/job.h"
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

#include <QFile>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quendo {
namespace {

constexpr std::int64_t kPreviewLimit = 4000; // lines finished before a line that is still shown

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

// The window's face of a line-wise run. The job hands its batches over on its thread; what the
// destination took of each is shown on the window's thread at the pause that follows, or before
// a message about a failed write, or at the run's end.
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
        if (isUtf16(window.m_encoding.encoding))
            m_batches.writeUtf16(window.m_encoding.encoding == Encoding::Utf16Le, window.m_source);
        // The source view receives every line again: make room for it once.
        const std::size_t size = window.m_source.sizeHint();
        window.m_c.ed_file.reserveForAppend(qsizetype(size) + qsizetype(size / 16));
    }
    LineRun(const LineRun &) = delete;
    LineRun &operator=(const LineRun &) = delete;

    std::int64_t linesDone() const { return m_batches.done(); }

    // On the job's thread: runs the source through core, pausing as the window's pacer says.
    template<class Core> RunEnd run(Core &core)
    {
        Pacing &pacer = m_w.m_pacer;
        pacer.beforeEvents = [this] { return m_batches.handOver(); };
        pacer.show = [this] { showTaken(); };
        pacer.afterEvents = [this](const std::string &destination) {
            m_batches.setDestination(destination);
            return m_w.jobMayWrite(destination);
        };
        RunEnd end = RunEnd::Stopped;
        if (pacer.pauseNow())
            end = runLines(m_w.m_source, core, m_batches, pacer);
        pacer.beforeEvents = nullptr;
        pacer.show = nullptr;
        pacer.afterEvents = nullptr;
        return end;
    }

    // On the window's thread: what the last hand-over gave, once.
    void showTaken()
    {
        if (m_lineTaken) {
            m_lineTaken = false;
            m_onLine(m_lastRead, m_lastRecord);
        }
        if (!m_batchTaken)
            return;
        m_batchTaken = false;
        try {
            m_w.m_c.ed_file.appendLater(m_read);
            if (!m_preview.empty())
                m_w.m_c.ed_file_new.appendBytes(view(m_preview));
            m_showProgress(m_done);
        } catch (const std::bad_alloc &) {
            // The views could not grow: the run ends at its next pause, as out of memory.
            m_w.m_viewsOutOfMemory = true;
            m_w.m_stopRequested = true;
        }
    }

    void lastLine(std::string_view asRead, std::string_view record) override
    {
        m_lastRead = asRead;
        m_lastRecord = record;
        m_lineTaken = true;
    }
    void taken(std::size_t written, std::string_view asRead, std::string_view preview,
        std::int64_t done) override
    {
        m_w.m_linesAppended += std::int64_t(written);
        if (written == 0)
            return;
        // Copied here, on the job's thread: the view may keep them while it takes them in.
        m_read = QByteArray(asRead.data(), qsizetype(asRead.size()));
        m_preview = preview;
        m_done = done;
        m_batchTaken = true;
    }
    void writeFailed(const JobOutcome &outcome, const std::string &path) override
    {
        m_w.m_surface.runOnWindow([&] {
            showTaken();
            m_w.tellOutcome(outcome, QFile::decodeName(QByteArray::fromStdString(path)));
        });
    }

private:
    Frm_clear &m_w;
    LineBatches m_batches;
    std::function<void(std::int64_t)> m_showProgress;
    std::function<void(std::string_view, std::string_view)> m_onLine;
    // What the last hand-over gave, kept by m_batches until the next one.
    std::string_view m_lastRead, m_lastRecord, m_preview;
    QByteArray m_read;
    std::int64_t m_done = 0;
    bool m_lineTaken = false, m_batchTaken = false;
};

// A whole-text run's output: the text kept for the result view, and written at the end, as one
// record, to the file that the destination field names then.
class Frm_clear::TextOutput final : public Output
{
public:
    TextOutput(Frm_clear &window, std::size_t room)
        : m_w(window)
    {
        m_text.reserve(room);
        m_w.m_refusal = {};
    }
    bool write(std::string_view bytes, const RecordEnds &) override
    {
        m_text.append(bytes);
        return true;
    }
    bool finish() override
    {
        const std::string destination = m_w.destinationNow();
        m_w.m_refusal = quendo::destinationIsNotSource(destination, m_w.m_sourcePath, m_w.m_source);
        if (m_w.m_refusal.refusal != DestinationRefusal::None)
            return false;
        m_written = true;
        m_out.setStart(m_start);
        // The view keeps the text's UTF-8 form; a UTF-16 source's destination gets its UTF-16.
        const Encoding encoding = m_w.m_encoding.encoding;
        Utf16Output utf16(m_out, encoding == Encoding::Utf16Le, m_w.m_source);
        Output &to = isUtf16(encoding) ? static_cast<Output &>(utf16) : m_out;
        // The text kept by the window is written from where it went, with the record's end.
        if (m_out.open(destination) && to.write(m_held ? *m_held : m_text, {})
            && (!m_held || to.write(kRecordEnd, {})) && to.finish())
            return true;
        m_out.abandon();
        return false;
    }
    bool abandon() override { return true; }
    void describe(JobOutcome &outcome) const override
    {
        if (m_written) {
            m_out.describe(outcome);
            return;
        }
        outcome.output = JobOutput::Replace;
        outcome.holds = JobHolds::Nothing;
    }
    // On the window's thread: the text made, without the record's end that the run put after
    // it, goes to held; a write from then on writes held.
    void keepIn(std::string &held)
    {
        m_text.resize(m_text.size() - std::min(m_text.size(), kRecordEnd.size()));
        m_w.replaceText(held, std::move(m_text));
        m_held = &held;
    }

private:
    Frm_clear &m_w;
    std::string m_text;
    const std::string *m_held = nullptr;
    ReplacingOutput m_out { nullptr, FifoOpen::FailWithoutReader };
    bool m_written = false;
};

Frm_clear::Pacing::Pacing(Frm_clear &window)
    : Pacer(std::chrono::milliseconds(20))
    , m_w(window)
{
    watchStop(&window.m_stopRequested);
}

bool Frm_clear::Pacing::pause()
{
    const auto start = Clock::now();
    if (beforeEvents && !beforeEvents())
        return false;
    std::string destination;
    qsizetype behind = 0;
    const auto look = [&] {
        destination = m_w.destinationPath();
        behind = m_w.m_c.ed_file.pendingBytes() + m_w.m_c.ed_file_new.pendingBytes();
    };
    m_w.m_surface.betweenBatches(
        [this] {
            if (show)
                show();
        },
        look);
    // The views take their text in from the event loop; a job that runs far ahead of them
    // waits, so that what they still have to take stays small.
    constexpr qsizetype kViewsBehind = qsizetype(32) << 20;
    while (behind > kViewsBehind && !m_w.m_stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_w.m_surface.runOnWindow(look);
    }
    // The hand-over and its showing count against the next budget, so that the time between
    // two pauses stays near the budget.
    spentOfNextBudget(Clock::now() - start);
    if (m_w.m_stopRequested)
        return false;
    return !afterEvents || afterEvents(destination);
}

void Frm_clear::waitFor(const std::function<void()> &work)
{
    bool outOfMemory = false;
    m_surface.startJob([&] {
        try {
            work();
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
        }
    });
    m_surface.waitForJob();
    if (outOfMemory)
        throw std::bad_alloc();
}

void Frm_clear::startRun(std::function<void()> work, std::function<void()> finish)
{
    m_runJob = m_runStarted = true;
    m_surface.startJob([this, work = std::move(work), finish = std::move(finish)] {
        bool outOfMemory = false;
        try {
            work();
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
        }
        m_surface.runOnWindow([&] {
            // Exit waited for the job: what it wrote is whole.
            if (m_exitRequested)
                m_surface.endProgram();
            try {
                if (!outOfMemory && !m_viewsOutOfMemory)
                    finish();
                else
                    m_surface.showMessage(text::outOfMemory(m_state.source_path, m_linesAppended));
            } catch (const std::bad_alloc &) {
                m_surface.showMessage(text::outOfMemory(m_state.source_path, m_linesAppended));
            }
            endRun();
        });
    });
}

void Frm_clear::endRun()
{
    waitForViews();
    m_runJob = false;
    m_source.close();
    // Room made ahead for a result that did not come is given back.
    m_c.ed_file_new.expectText(0);
    enterState(WindowState::AfterRun);
    m_c.ProgressBar1.setValue(0);
    m_running = false;
}

void Frm_clear::replaceText(std::string &held, std::string &&text)
{
    // Freeing hundreds of megabytes takes longer than a repaint may wait, and while it goes on
    // the window's thread waits for any fresh page: freed once the views hold their text.
    constexpr std::size_t kLarge = std::size_t(4) << 20;
    std::string old = std::exchange(held, std::move(text));
    if (old.capacity() >= kLarge)
        m_retired.push_back(std::move(old));
}

void Frm_clear::waitForViews()
{
    m_surface.waitForViews();
    for (std::string &old : m_retired)
        std::thread([old = std::move(old)]() mutable { std::string().swap(old); }).detach();
    m_retired.clear();
}

std::string Frm_clear::destinationPath() const
{
    return QFile::encodeName(m_c.ed_path_dest.text()).toStdString();
}

bool Frm_clear::destinationIsNotSource(const std::string &destination)
{
    const DestinationCheck check
        = quendo::destinationIsNotSource(destination, m_sourcePath, m_source);
    if (check.refusal == DestinationRefusal::None)
        return true;
    tellRefusal(check);
    return false;
}

void Frm_clear::tellRefusal(const DestinationCheck &check)
{
    switch (check.refusal) {
    case DestinationRefusal::None:
        break;
    case DestinationRefusal::NotGiven:
        m_surface.showMessage(text::kNoDestination);
        break;
    case DestinationRefusal::Descriptor:
        m_surface.showMessage(text::destinationIsStream(m_c.ed_path_dest.text(), check.descriptor));
        break;
    case DestinationRefusal::Source:
        m_surface.showMessage(text::destinationIsSource(m_c.ed_path_dest.text()));
        break;
    }
}

std::string Frm_clear::destinationNow()
{
    std::string destination;
    m_surface.runOnWindow([&] { destination = destinationPath(); });
    return destination;
}

bool Frm_clear::jobMayWrite(const std::string &destination)
{
    const DestinationCheck check
        = quendo::destinationIsNotSource(destination, m_sourcePath, m_source);
    if (check.refusal == DestinationRefusal::None)
        return true;
    m_surface.runOnWindow([&] { tellRefusal(check); });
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
    m_stopRequested = false;
    m_viewsOutOfMemory = false;
    m_runStarted = false;
    // No second run or load may start while this one holds the source.
    enterState(WindowState::Running);
    m_c.ProgressBar1.setMin(0);
    m_c.ProgressBar1.setMax(static_cast<float>(m_state.line_count));
    m_pacer.restart();
    m_linesAppended = 0;

    const OperationRow &row = rowOf(operation);
    const bool writes = row.write != WriteMode::None;
    m_sourcePath = QFile::encodeName(m_state.source_path).toStdString();
    bool ready = m_source.open(m_sourcePath);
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
    // A run that started no job ends here; the others end with their job.
    if (!m_runStarted)
        endRun();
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

template<ChunkCore Core>
bool Frm_clear::filterText(Core &core, JobOutcome &outcome, bool shownWhileWritten)
{
    m_c.ed_file_new.setBytes({});
    m_state.text_buffer.clear();
    m_state.step_count = 0;
    TextOutput out(*this, core.outputRoom(m_source.sizeHint()) + kRecordEnd.size());
    out.setStart(m_encoding.destinationStart());
    m_c.ed_file_new.expectText(usualLineEndsText(m_source.sizeHint()));
    bool kept = false;
    waitFor([&] {
        NoPauses noPauses;
        std::int64_t lines = 0;
        const RunEnd end = feedCore(core, m_source, out, noPauses, lines);
        // The result view takes the text while the destination is written.
        if (end == RunEnd::Done && shownWhileWritten)
            m_surface.runOnWindow([&] {
                out.keepIn(m_state.text_buffer);
                kept = true;
                m_c.ed_file_new.setBytes(view(m_state.text_buffer));
            });
        outcome = endJob(end, out, m_source);
    });
    // Only a stop signal stops a run without pauses; what was made of the text is dropped.
    if (outcome.end == JobEnd::ReadFailed || outcome.end == JobEnd::Stopped) {
        tellOutcome(outcome);
        return false;
    }
    if (!kept)
        out.keepIn(m_state.text_buffer);
    m_state.step_count = clamp32(core.steps());
    return true;
}

bool Frm_clear::tellWritten(const JobOutcome &outcome)
{
    if (m_refusal.refusal != DestinationRefusal::None) {
        tellRefusal(m_refusal);
        return false;
    }
    if (outcome.end == JobEnd::Done)
        return true;
    tellOutcome(outcome, m_c.ed_path_dest.text());
    return false;
}

template<ChunkCore Core> void Frm_clear::UnixToWindows(Core &core)
{
    JobOutcome outcome;
    if (!filterText(core, outcome, true))
        return;
    // The bar follows the characters read while their count is within its maximum.
    const float max = m_c.ProgressBar1.max();
    if (core.steps() >= 1 && max >= 1)
        m_c.ProgressBar1.setValue(std::min(static_cast<float>(core.steps()), max));
    waitForViews();
    m_c.StatusBar1.setSimpleText(text::kDone);
    tellWritten(outcome);
}

void Frm_clear::TerminatorToLineEnd(TerminatorToLineEndCore &core)
{
    m_state.terminator_count = 0;
    JobOutcome outcome;
    // The text is shown only once it is written.
    if (!filterText(core, outcome, false))
        return;
    m_state.terminator_count = clamp32(core.terminators());
    if (!core.lastCharacter().empty())
        m_state.current_char = core.lastCharacter();
    // The bar follows the terminators met while their count is below the line count.
    std::int64_t shown
        = std::min<std::int64_t>(core.terminators(), std::int64_t(m_state.line_count) - 1);
    if (shown >= 1)
        m_c.ProgressBar1.setValue(static_cast<float>(shown));
    if (!tellWritten(outcome))
        return;
    m_c.ed_file_new.setBytes(view(m_state.text_buffer));
    waitForViews();
    m_c.StatusBar1.setPanelText(1, text::kDone);
}

void Frm_clear::FixedLengthLines(FixedLengthCore &core)
{
    struct Job
    {
        Job(Frm_clear &window, FixedLengthCore &&made, std::size_t room)
            : core(std::move(made))
            , out(window, room)
        {
        }
        FixedLengthCore core;
        TextOutput out;
        JobOutcome outcome;
    };
    const std::size_t room = core.outputRoom(m_source.sizeHint()) + kRecordEnd.size();
    auto job = std::make_shared<Job>(*this, std::move(core), room);
    job->out.setStart(m_encoding.destinationStart());
    m_c.ed_file_new.expectText(qsizetype(room));
    startRun(
        [this, job] {
            std::int64_t lines = 0;
            const RunEnd end = m_pacer.pauseNow()
                ? feedCore(job->core, m_source, job->out, m_pacer, lines)
                : RunEnd::Stopped;
            // The result view takes the text while the destination is written.
            if (end == RunEnd::Done)
                m_surface.runOnWindow([&] {
                    job->out.keepIn(m_state.work_line);
                    m_c.ed_file_new.setBytes(view(m_state.work_line));
                });
            job->outcome = endJob(end, job->out, m_source);
        },
        [this, job] {
            switch (job->outcome.end) {
            case JobEnd::Stopped:
                m_state.step_count = clamp32(job->core.steps());
                tellOutcome(job->outcome);
                return;
            case JobEnd::ReadFailed:
                tellOutcome(job->outcome);
                return;
            case JobEnd::Done:
            case JobEnd::WriteFailed:
                break;
            }
            m_state.step_count = clamp32(job->core.steps());
            waitForViews();
            const bool written = tellWritten(job->outcome);
            m_c.ProgressBar1.setValue(0);
            if (!written)
                return;
            m_c.StatusBar1.setSimpleText(text::kDone);
        });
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
    auto run = std::make_shared<LineRun>(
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
    auto job = std::make_shared<FindReplaceCore>(std::move(core));
    auto end = std::make_shared<RunEnd>(RunEnd::Stopped);
    startRun([run, job, end] { *end = run->run(*job); },
        [this, run, job, end] {
            run->showTaken();
            waitForViews();
            m_state.step_count = clamp32(run->linesDone());
            tellLineRunEnd(*end, run->linesDone(), job->reported());
        });
}

template<LineCore Core> void Frm_clear::NumberLines(Core &core)
{
    m_c.ed_file_new.setBytes({});
    // The numbered text ends with its own CR LF; the record adds another.
    auto run = std::make_shared<LineRun>(
        *this, std::string_view(),
        [this](std::int64_t done) {
            m_c.StatusBar1.setSimpleText(text::kLineProgress + QString::number(done));
            // A source that grew since it was loaded keeps the bar full rather than past its
            // end.
            m_c.ProgressBar1.setValue(std::min(static_cast<float>(done), m_c.ProgressBar1.max()));
        },
        [this](std::string_view asRead, std::string_view) { m_state.work_line = asRead; });
    auto job = std::make_shared<Core>(std::move(core));
    auto end = std::make_shared<RunEnd>(RunEnd::Stopped);
    startRun([run, job, end] { *end = run->run(*job); },
        [this, run, job, end] {
            run->showTaken();
            waitForViews();
            tellLineRunEnd(*end, run->linesDone(), job->reported());
        });
}

} // namespace quendo
