// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The surface through which the program's logic reaches the window system. The logic (the
// window's procedures, the dispatcher, the operations' window steps) sees only these
// interfaces; the Qt window implements them, and the tests have an in-memory twin.
#include "operations/operation_table.h"
#include "textfiles/encoding.h"
#include <QByteArray>

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace quendo {

// A single-line text field holding a path.
class TextField
{
public:
    virtual ~TextField() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    virtual void setFocus() = 0;
};

// A multi-line view of text bytes in the source's encoding: the code page (each byte one
// character) or UTF-8.
class TextView
{
public:
    virtual ~TextView() = default;
    // How the bytes are shown from the next setBytes on; the code page until it is set. A
    // view of UTF-8 says so in its tooltip.
    virtual void setEncoding(Encoding encoding) = 0;
    // The whole content, the user's edits included, as bytes in the encoding.
    virtual QByteArray bytes() const = 0;
    // Replaces the whole content. A large text may go in after this returns (see
    // Surface::waitForViews): its bytes stay as they are until then.
    virtual void setBytes(const QByteArray &bytes) = 0;
    // Adds bytes after the present content; the same as setting the old content plus bytes.
    virtual void appendBytes(const QByteArray &bytes) = 0;
    // The same, where a large text may go in from the event loop after this returns.
    virtual void appendLater(const QByteArray &bytes) { appendBytes(bytes); }
    // Bytes given that have not yet gone in.
    virtual qsizetype pendingBytes() const { return 0; }
    // A hint that about this many bytes will be appended, so that room is made once.
    virtual void reserveForAppend(qsizetype) { }
    // A hint that the next setBytes brings about this many bytes, or that room for this many
    // is wanted in all (the text and what will be appended to it), so that the room can be
    // made while other work goes on. Zero drops a hint that no text came for.
    virtual void expectText(qsizetype) { }
    virtual void setFocus() = 0;
};

// A menu, a menu item or a frame: greyed and taking no input while disabled.
class Switch
{
public:
    virtual ~Switch() = default;
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
};

// The progress bar; its range and value are 32-bit floats.
class ProgressBar
{
public:
    virtual ~ProgressBar() = default;
    virtual void setMin(float value) = 0;
    virtual void setMax(float value) = 0;
    virtual float max() const = 0;
    virtual void setValue(float value) = 0;
    virtual float value() const = 0;
    virtual float min() const = 0;
};

// The status bar: three panels addressed from 1, and a single-text mode that is never shown.
class StatusBar
{
public:
    virtual ~StatusBar() = default;
    virtual void setPanelText(int index, const QString &text) = 0;
    virtual QString panelText(int index) const = 0;
    virtual void setSimpleText(const QString &text) = 0;
    virtual QString simpleText() const = 0;
};

// The window's controls, by the names that the procedures use.
struct Controls
{
    TextField &ed_path;
    TextView &ed_file;
    TextField &ed_path_dest;
    TextView &ed_file_new;
    Switch &Frame_work;
    Switch &Frame_path;
    ProgressBar &ProgressBar1;
    StatusBar &StatusBar1;
    Switch &mnuFile;
    Switch &mnu_nuovo;
    Switch &mnuEsci;
    Switch &mnuFiltri;
    Switch &mnuUtility;
    Switch &mnu_stop;
};

// A command that the menus give: New, Exit, Stop, or an operation of the table to run.
class Command
{
public:
    enum Action { New, Exit, Stop };
    constexpr Command(Action action)
        : m_what(action)
    {
    }
    constexpr Command(Operation operation)
        : m_what(operation)
    {
    }
    // The operation that the command runs; nullopt for New, Exit and Stop.
    constexpr std::optional<Operation> operation() const
    {
        if (const Operation *operation = std::get_if<Operation>(&m_what))
            return *operation;
        return std::nullopt;
    }
    friend constexpr bool operator==(const Command &, const Command &) = default;

private:
    std::variant<Action, Operation> m_what;
};

class CommandHandler
{
public:
    virtual ~CommandHandler() = default;
    virtual void command(Command command) = 0;
    // Whether a file handed to the window now (dropped on it) would be taken.
    virtual bool acceptsSource() const { return false; }
    // A file handed to the window, taken as if New had been chosen and the file picked in the
    // open-file dialog. bytes: its path as bytes, where the giver had them (a command line, a
    // dropped address); empty where only the text is known.
    virtual void openSource(const QString &path, const QByteArray &bytes = {})
    {
        (void)path;
        (void)bytes;
    }
};

class Surface
{
public:
    virtual ~Surface() = default;

    virtual Controls &controls() = 0;
    // Where menu commands go.
    virtual void setCommandHandler(CommandHandler *handler) = 0;

    // A modal box with the text and one OK button, captioned with the program's title.
    virtual void showMessage(const QString &text) = 0;
    // A modal prompt with an empty entry, OK and Cancel; Cancel gives the empty text.
    virtual QString askText(const QString &prompt) = 0;
    // The job: the long work of a load or a run, on a thread of its own. It touches no control:
    // what it shows goes through runOnWindow and betweenBatches.
    //
    // Starts work on the job's thread; a job started before has ended by then.
    virtual void startJob(std::function<void()> work) = 0;
    // From the job's thread: runs call on the window's thread and returns once it has run.
    virtual void runOnWindow(const std::function<void()> &call) = 0;
    // From the job's thread, between two batches of its work: show runs on the window's thread,
    // then the window takes its events, the user's input included, then next runs on it; returns
    // once next has run.
    virtual void betweenBatches(
        const std::function<void()> &show, const std::function<void()> &next)
        = 0;
    // Takes the window's events but none of the user's input (what the user types or clicks,
    // a request to close the window, wait for later) until the job started last has ended.
    virtual void waitForJob() = 0;
    // The same until the views have taken every text that they were given.
    virtual void waitForViews() = 0;
    virtual void setBusyPointer(bool on) = 0;
    // The folder that holds the program file.
    virtual QString appDirectory() const = 0;
    // Bytes of memory that the program could still take without the system swapping; 0 when
    // unknown.
    virtual std::uint64_t availableMemory() const = 0;
    // Ends the program at once; no further event runs.
    virtual void endProgram() = 0;
    // The open-file dialog, opened with initialName in its file-name box and filter as its
    // file-type filter. Gives the full path of the chosen file, or nullopt when the user
    // cancels or the dialog fails.
    virtual std::optional<QString> openFileDialog(const QString &initialName, const QString &filter)
        = 0;
};

} // namespace quendo
