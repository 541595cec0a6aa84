// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's one window, Frm_clear, as logic: its work state, start-up, the New, Stop and
// Exit commands, the enabling rules, source selection and loading, the run dispatcher and each
// operation's window steps. It reaches the window only through the Surface; the operations'
// byte work is done by their cores in operations/, and files are read and written through
// textfiles/.
//
// Data flow: New -> SelectSource -> ChooseFile (dialog) -> LoadSource (source view, line count).
// Menu item -> RunOperation -> prompts -> operation (a job: the run driver feeding the core on
// the job's thread; the result view and the status shown in batches on the window's) -> closing
// steps once the job has ended. The load and the two filters wait for their job taking no input
// (waitFor); the other runs leave the window to its events, Stop and the destination field
// included, until their job ends.
#include "app/work_state.h"
#include "jobs/destination_check.h"
#include "jobs/job_outcome.h"
#include "operations/run_driver.h"
#include "platform/surface.h"
#include "textfiles/file_errors.h"
#include "textfiles/source_channel.h"
#include "textfiles/source_encoding.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quendo {

// The window's states, each with its own set of enabled commands (the letters of the window's
// design); Loading is B while the source is read.
enum class WindowState {
    StartUp, // A
    Choosing, // B
    Loading, // B, New greyed
    Loaded, // C
    Running, // D
    AfterRun, // E
};

class Frm_clear : public CommandHandler
{
public:
    explicit Frm_clear(Surface &surface);

    void Form_Load();
    void command(Command command) override;
    // True while New could be chosen: no run holds the source and no source is being chosen.
    bool acceptsSource() const override;
    // New, with this file taken instead of asking the dialog; nothing when not acceptsSource().
    void openSource(const QString &path, const QByteArray &bytes = {}) override;

    void mnu_nuovo_Click();
    void mnu_stop_Click();
    void mnuEsci_Click();

    const WorkState &state() const { return m_state; }
    bool running() const { return m_running; }
    // How often a long run's job hands a batch to the window; zero hands one at every step.
    void setYieldInterval(std::chrono::nanoseconds interval) { m_pacer.setBudget(interval); }

private:
    QString ChooseFile(const QString &initial, const QString &filter);
    void SelectSource();
    bool LoadSource();
    // Reads the open source into the source view; false (after telling the user) when it
    // could not be read or is in an encoding that the operations would corrupt.
    bool readSource();
    // False (after telling the user) when the open source is not a regular file, or larger than
    // the window can hold.
    bool sourceFits(bool atRun);
    void RunOperation(Operation operation);
    // The operation's own steps, with the source open and the destination checked: its inputs
    // asked for, its core made of them and its run shown.
    void dispatch(const OperationRow &row);
    template<class Core> void runCore(const OperationRow &row, const CoreMaker<Core> &maker);
    // Asks for the inputs that row asks for, in their order; false at the first one that is
    // not taken (the user was told when its prompt's rule refused it).
    bool askInputs(const OperationRow &row, OperationInputs &inputs);
    // A core's run as the window shows it: the cores with steps of their own, else those of
    // Unix >> Windows for a whole-text core and those of the numbering for a line-wise one.
    template<class Core> void showRun(Core &core);

    // A filter's run, which takes no input: the result view emptied, the whole text made into
    // text_buffer and written; shownWhileWritten: the result view takes it meanwhile. False
    // (after telling the user) when the text was not made.
    template<ChunkCore Core>
    bool filterText(Core &core, JobOutcome &outcome, bool shownWhileWritten);
    template<ChunkCore Core> void UnixToWindows(Core &core);
    void TerminatorToLineEnd(TerminatorToLineEndCore &core);
    void FixedLengthLines(FixedLengthCore &core);
    // Tells how a whole-text run's write ended: the destination refused, or the write failed.
    // False when it did not write.
    bool tellWritten(const JobOutcome &outcome);
    // Tells how a line-wise run ended: a read failure, a stop after linesDone records, or its
    // closing line with the count that its core reported.
    void tellLineRunEnd(RunEnd end, std::int64_t linesDone, std::int64_t reported);
    void FindAndReplace(FindReplaceCore &core);
    template<LineCore Core> void NumberLines(Core &core);
    void clickOperation(Operation operation);
    void enterState(WindowState state);

    // A prompt's answer as bytes in the source's encoding; in the code page false (after
    // telling the user) when it holds a character that the code page cannot.
    bool askBytes(const QString &prompt, std::string &answer, QString *typed = nullptr);
    // The destination field's path in the file system's encoding.
    std::string destinationPath() const;
    // False (after telling the user) when the destination is not given or names the source
    // file itself.
    bool destinationIsNotSource(const std::string &destination);
    // Tells the user why the destination was refused.
    void tellRefusal(const DestinationCheck &check);
    // On the job's thread: the destination field's path as it is now, and whether the job may
    // write it (the user is told when not).
    std::string destinationNow();
    bool jobMayWrite(const std::string &destination);
    // Tells that the source could not be read to its end, and what the destination holds.
    void tellReadFailure();
    // Tells how a run that did not end Done ended; destination: the destination as shown.
    void tellOutcome(const JobOutcome &outcome, const QString &destination = {});

    // The pauses of a run's job, on its thread: its batch handed over, then shown on the
    // window's thread, which takes its events; then a Stop chosen meanwhile or the destination
    // field as it is now. Between two pauses the job works about the budget.
    class Pacing final : public Pacer
    {
    public:
        explicit Pacing(Frm_clear &window);
        // Before the window's events, on the job's thread: false ends the run.
        std::function<bool()> beforeEvents;
        // On the window's thread, before its events.
        std::function<void()> show;
        // After them, with the destination field's path: false ends the run.
        std::function<bool(const std::string &)> afterEvents;

    protected:
        bool pause() override;

    private:
        Frm_clear &m_w;
    };
    class LineRun;
    class TextOutput;

    // Runs work as the job while the window takes no input; a lack of memory in the job is
    // thrown again here.
    void waitFor(const std::function<void()> &work);
    // Starts work as the run's job and leaves the window to its events; once it has ended,
    // finish and the run's closing steps follow on the window's thread.
    void startRun(std::function<void()> work, std::function<void()> finish);
    // The closing steps of every run.
    void endRun();
    // Puts text in held; a large text held before is freed on another thread once the views
    // hold their text (waitForViews).
    void replaceText(std::string &held, std::string &&text);
    // Waits, taking no input, until the views hold every text given them; then frees what
    // replaceText put aside.
    void waitForViews();

    Surface &m_surface;
    Controls &m_c;
    WorkState m_state;
    SourceChannel m_source;
    // The loaded source's encoding, decided when it was loaded; its runs read it so.
    SourceEncoding m_encoding;
    bool m_running = false;
    // A run's job has started and not yet ended; the present run has started one.
    bool m_runJob = false, m_runStarted = false;
    // Stop chosen during the run, as the job sees it.
    std::atomic<bool> m_stopRequested = false;
    // Exit chosen while a job ran: the program ends once the job has.
    bool m_exitRequested = false;
    // The views could not take a batch: the run ends as out of memory.
    bool m_viewsOutOfMemory = false;
    // The chosen source's path in the file system's encoding, for the job.
    std::string m_sourcePath;
    // Large texts replaced, to be freed once the views hold their text.
    std::vector<std::string> m_retired;
    // Why the last whole-text write was refused, as its job found.
    DestinationCheck m_refusal;
    // The largest source that the last load could take.
    std::size_t m_sourceLimit = 0;
    // The records that the present line-wise run has appended to its destination.
    std::int64_t m_linesAppended = 0;
    bool m_choosing = false;
    // The file that the next ChooseFile gives instead of asking the dialog, and its path as
    // bytes where they came with it.
    std::optional<QString> m_givenSource;
    QByteArray m_givenBytes;
    // The chosen source's path as bytes where they came with it; empty for the dialog's choice.
    QByteArray m_chosenBytes;
    Pacing m_pacer { *this };
};

} // namespace quendo
