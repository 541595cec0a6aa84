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
// Menu item -> RunOperation -> prompts -> operation (the run driver feeding the core; result
// view, destination) -> closing steps.
#include "app/work_state.h"
#include "jobs/job_outcome.h"
#include "operations/run_driver.h"
#include "platform/surface.h"
#include "textfiles/file_errors.h"
#include "textfiles/source_channel.h"
#include "textfiles/source_encoding.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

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
    // How often a long run gives the window its events; zero gives them at every step.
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

    // The start of a filter's run, which takes no input: the result view emptied, the whole
    // text made into text_buffer. False (after telling the user) when it was not.
    template<ChunkCore Core> bool filterText(Core &core);
    template<ChunkCore Core> void UnixToWindows(Core &core);
    void TerminatorToLineEnd(TerminatorToLineEndCore &core);
    void FixedLengthLines(FixedLengthCore &core);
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
    // Replaces the destination that the field names at this moment with text as one record;
    // false (after telling the user) when the field is empty or names the source, or the write
    // failed.
    bool writeResult(const std::string &text);
    // Tells that the source could not be read to its end, and what the destination holds.
    void tellReadFailure();
    // Tells how a run that did not end Done ended; destination: the destination as shown.
    void tellOutcome(const JobOutcome &outcome, const QString &destination = {});

    // The window's pauses during a run: the run's own updates, then the window's events.
    class Pacing final : public Pacer
    {
    public:
        explicit Pacing(Frm_clear &window);
        // Brings the views, the status and the destination up to date before the events;
        // after them, checks what the user may have changed. Either false ends the run.
        std::function<bool()> beforeEvents, afterEvents;

    protected:
        bool pause() override;

    private:
        Frm_clear &m_w;
    };
    class LineRun;

    // The window's pauses where it takes no input (the load, the filters that never yield, the
    // view and write phases of every run): repaints and the desktop's pings, nothing else.
    class Answering final : public Pacer
    {
    public:
        explicit Answering(Surface &surface);

    protected:
        bool pause() override;

    private:
        Surface &m_surface;
    };
    // Runs one long call on another thread while the window keeps answering.
    void aside(const std::function<void()> &work);
    // Puts text in held; a large text held before is freed aside.
    void replaceText(std::string &held, std::string &&text);

    Surface &m_surface;
    Controls &m_c;
    WorkState m_state;
    SourceChannel m_source;
    // The loaded source's encoding, decided when it was loaded; its runs read it so.
    SourceEncoding m_encoding;
    bool m_running = false;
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
    Answering m_answering { m_surface };
};

} // namespace quendo
