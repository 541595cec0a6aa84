// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Times the real window under the offscreen platform: loading a source (from the dialog's
// answer to the loaded state) and each operation's whole run (from the menu command to the
// state after the run), with peak memory and the longest gap between two yields.
//   window_bench CRLF_SOURCE LF_SOURCE SEMI_SOURCE OUT_FOLDER
// QUENDO_BENCH_YIELD_MS=N tries another yield interval; QUENDO_BENCH_GAPS=1 prints every gap.
#include "app/frm_clear.h"
#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>

using namespace quendo;
using Clock = std::chrono::steady_clock;

namespace {

long statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == field) {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The real window with its modal boxes answered at once, and the pauses of its jobs timed.
class BenchWindow : public QtWindow
{
public:
    void showMessage(const QString &text) override { messages << text; }
    QString askText(const QString &) override
    {
        if (answers.empty())
            return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> openFileDialog(const QString &, const QString &) override
    {
        return path;
    }
    // Runs what the command starts and waits for its job, when it started one.
    void run(Frm_clear &logic, Command command)
    {
        logic.command(command);
        waitForJob();
    }

    QString path;
    std::deque<QString> answers;
    QStringList messages;
    int yields = 0;
    Clock::time_point lastYield;
    Clock::duration longestGap {};

protected:
    // The time between two batches of a job shown.
    void batchShown() override
    {
        auto now = Clock::now();
        if (yields > 0) {
            longestGap = std::max(longestGap, now - lastYield);
            if (qEnvironmentVariableIsSet("QUENDO_BENCH_GAPS"))
                std::fprintf(stderr, "gap %.1f ms\n",
                    std::chrono::duration<double, std::milli>(now - lastYield).count());
        }
        ++yields;
        lastYield = now;
    }
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "uso: %s CRLF LF SEMI CARTELLA\n", argv[0]);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString crlf = QString::fromLocal8Bit(argv[1]), lf = QString::fromLocal8Bit(argv[2]),
                  semi = QString::fromLocal8Bit(argv[3]), dir = QString::fromLocal8Bit(argv[4]);

    BenchWindow window;
    Frm_clear logic(window);
    window.setCommandHandler(&logic);
    if (qEnvironmentVariableIsSet("QUENDO_BENCH_YIELD_MS"))
        logic.setYieldInterval(
            std::chrono::milliseconds(qEnvironmentVariableIntValue("QUENDO_BENCH_YIELD_MS")));
    logic.Form_Load();
    window.showAtStoredPosition();
    QApplication::processEvents();

    auto load = [&](const QString &source) {
        window.path = source;
        auto start = Clock::now();
        logic.command(Command::New);
        QApplication::processEvents();
        double s = secondsSince(start);
        window.controls().ed_path_dest.setText(dir + QStringLiteral("/window_out.txt"));
        QFile::remove(dir + QStringLiteral("/window_out.txt"));
        return s;
    };

    const long idle = statusKb("VmRSS:");
    resetPeak();
    const double loadSeconds = load(crlf);
    const long loadPeak = statusKb("VmHWM:") - idle;
    const double size = double(QFile(crlf).size()) / 1024.0;
    std::printf("| caricamento | %.3f s | picco +%.0f MB (%.1f volte il file) |\n", loadSeconds,
        loadPeak / 1024.0, loadPeak / size);

    struct Row
    {
        const char *name;
        QString source;
        Command command;
        std::deque<QString> answers;
    };
    const Row rows[] = {
        { "Unix >> Windows", lf, Operation::Unix, {} },
        { "Codice ASCII (;)", semi, Operation::Ascii, { QStringLiteral(";") } },
        { "Lunghezza fissa (10)", crlf, Operation::FixLen, { QStringLiteral("10") } },
        { "Trova e sostituisci", crlf, Operation::FindReplace,
            { QStringLiteral("alpha"), QStringLiteral("ALFA") } },
        { "Numeri di riga", crlf, Operation::NumberLines, {} },
    };
    for (const auto &row : rows) {
        load(row.source);
        window.answers = row.answers;
        window.messages.clear();
        window.yields = 0;
        window.longestGap = {};
        const long before = statusKb("VmRSS:");
        resetPeak();
        auto start = Clock::now();
        window.run(logic, row.command);
        QApplication::processEvents();
        double s = secondsSince(start);
        long peak = statusKb("VmHWM:") - before;
        std::printf("| %s | %.3f s | picco +%.0f MB | %d pause, la più lunga %.0f ms | %s |\n",
            row.name, s, peak / 1024.0, window.yields,
            std::chrono::duration<double, std::milli>(window.longestGap).count(),
            window.messages.join(QStringLiteral(" / ")).toUtf8().constData());
    }
    QFile::remove(dir + QStringLiteral("/window_out.txt"));
    return 0;
}
