// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An in-memory twin of the window for logic tests: controls hold their state, messages and
// prompts are recorded, prompt and dialog answers come from a script. The job runs inline, on
// the test's thread, and the pauses between its batches are counted: a test acts there as a
// user would while the window takes input.
#include "platform/surface.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quendo::testing {

// Thrown by endProgram, so that a test sees the program end where it would.
struct ProgramEnded
{
};

class MemoryField : public TextField
{
public:
    QString text() const override { return m_text; }
    void setText(const QString &text) override { m_text = text; }
    void setFocus() override { ++focused; }
    int focused = 0;
    Encoding encoding = Encoding::Windows1252;

private:
    QString m_text;
};

class MemoryView : public TextView
{
public:
    void setEncoding(Encoding e) override { encoding = e; }
    QByteArray bytes() const override { return m_bytes; }
    void setBytes(const QByteArray &bytes) override
    {
        m_bytes = QByteArray(bytes.data(), bytes.size());
    }
    void appendBytes(const QByteArray &bytes) override
    {
        m_bytes.append(bytes.data(), bytes.size());
    }
    void setFocus() override { ++focused; }
    int focused = 0;
    Encoding encoding = Encoding::Windows1252;

private:
    QByteArray m_bytes;
};

class MemorySwitch : public Switch
{
public:
    explicit MemorySwitch(bool on)
        : m_on(on)
    {
    }
    void setEnabled(bool on) override { m_on = on; }
    bool isEnabled() const override { return m_on; }

private:
    bool m_on;
};

class MemoryProgress : public ProgressBar
{
public:
    void setMin(float v) override { m_min = v; }
    void setMax(float v) override { m_max = v; }
    float max() const override { return m_max; }
    float min() const override { return m_min; }
    void setValue(float v) override { m_value = v; }
    float value() const override { return m_value; }

private:
    float m_min = 0, m_max = 100, m_value = 0;
};

class MemoryStatus : public StatusBar
{
public:
    void setPanelText(int index, const QString &text) override { m_panels[index - 1] = text; }
    QString panelText(int index) const override { return m_panels[index - 1]; }
    void setSimpleText(const QString &text) override { m_simple = text; }
    QString simpleText() const override { return m_simple; }

private:
    QString m_panels[3]
        = { QString(), QStringLiteral("Filtri per file di testo"), QStringLiteral("Line:") };
    QString m_simple;
};

class TestSurface : public Surface
{
public:
    TestSurface();

    Controls &controls() override { return m_controls; }
    void setCommandHandler(CommandHandler *handler) override { m_handler = handler; }
    void showMessage(const QString &text) override;
    QString askText(const QString &prompt) override;
    void startJob(std::function<void()> work) override { work(); }
    void runOnWindow(const std::function<void()> &call) override { call(); }
    void betweenBatches(
        const std::function<void()> &show, const std::function<void()> &next) override;
    void waitForJob() override { }
    void waitForViews() override { }
    void setBusyPointer(bool on) override { busy = on; }
    QString appDirectory() const override { return QStringLiteral("/opt/quendo/bin"); }
    std::uint64_t availableMemory() const override { return memoryAvailable; }
    void endProgram() override;
    std::optional<QString> openFileDialog(
        const QString &initialName, const QString &filter) override;

    // Chooses a command as a person would: only when its menu and item are enabled.
    bool choose(Command command);
    bool isAvailable(Command command) const;

    MemoryField ed_path, ed_path_dest;
    MemoryView ed_file, ed_file_new;
    MemorySwitch Frame_work { false }, Frame_path { false };
    MemoryProgress ProgressBar1;
    MemoryStatus StatusBar1;
    MemorySwitch mnuFile { true }, mnu_nuovo { true }, mnuEsci { true }, mnuFiltri { false },
        mnuUtility { false }, mnu_stop { false };

    std::deque<QString> promptAnswers; // an empty deque answers Cancel
    std::deque<std::optional<QString>> dialogAnswers; // nullopt cancels
    QStringList messages;
    QStringList prompts;
    QStringList events; // "message: ...", "prompt: ...", "dialog: initial|filter", in order
    int yields = 0; // the pauses between a job's batches
    bool busy = false;
    bool ended = false;
    std::uint64_t memoryAvailable = 0; // unknown
    // Runs at each pause between a job's batches, once the batch is shown, with the number of
    // that pause (from 1).
    std::function<void(int)> onYield;
    // Runs when a message is shown, before it is recorded as dismissed.
    std::function<void(const QString &)> onMessage;
    // Runs while the open-file dialog is open, before it gives its answer.
    std::function<void()> onDialog;

private:
    Controls m_controls;
    CommandHandler *m_handler = nullptr;
};

} // namespace quendo::testing
