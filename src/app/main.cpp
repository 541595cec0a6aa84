// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frm_clear.h"
#include "operations/stop_signals.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/translations.h"
#include "version.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char *kHelp
    = "Uso: quendo [FILE]\n"
      "\n"
      "Apre la finestra di Quendo, che riscrive file di testo (in UTF-8 o in Windows-1252):\n"
      "un carattere terminatore diventa fine riga, righe a lunghezza fissa, LF diventa CR LF,\n"
      "trova e sostituisci riga per riga, numeri di riga. Il file di origine non viene mai\n"
      "modificato; il risultato va nel file di destinazione proposto accanto (a.txt dà\n"
      "a_New.txt), che si può cambiare prima di ogni operazione.\n"
      "\n"
      "Una riga finisce a ogni CR o CR LF; un LF da solo è un carattere come gli altri. Così un\n"
      "file con le fini riga di Unix (solo LF) è una sola riga finché Unix >> Windows non ne ha\n"
      "fatto righe di Windows. Unix >> Windows trasforma ogni LF in CR LF, e quindi in un file\n"
      "che ha già CR LF ogni fine riga diventa CR CR LF.\n"
      "\n"
      "Con FILE la finestra si apre con quel file già caricato, come se lo si fosse scelto\n"
      "con File > Nuovo: prima compare il messaggio di benvenuto, e un file che non si può\n"
      "leggere dà lo stesso messaggio che darebbe scelto nella finestra di dialogo. Lo stesso\n"
      "vale per un file trascinato sulla finestra, quando il comando Nuovo è disponibile.\n"
      "\n"
      "Opzioni:\n"
      "  -h, --help       mostra questo aiuto ed esce\n"
      "  -V, --version    mostra la versione ed esce\n"
      "\n"
      "Le stesse operazioni, per gli script e per molti file, sono in quendo-cli(1).\n"
      "\n"
      "Stato d'uscita: 0 alla chiusura della finestra; 1 uso errato o nessuna sessione grafica.\n";

// Qt's messages while it connects to the display; shown only if it succeeds.
std::vector<std::pair<QtMsgType, std::string>> g_heldMessages;

void holdMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        // Qt cannot reach a display: say so in one line instead of its abort.
        const char *display = std::getenv("DISPLAY");
        const char *wayland = std::getenv("WAYLAND_DISPLAY");
        if (display && *display)
            std::fprintf(stderr, "quendo: serve una sessione grafica: il display %s non risponde\n",
                display);
        else if (wayland && *wayland)
            std::fprintf(stderr,
                "quendo: serve una sessione grafica: il display Wayland %s non risponde\n",
                wayland);
        else
            std::fprintf(stderr,
                "quendo: serve una sessione grafica (DISPLAY e WAYLAND_DISPLAY non sono "
                "impostate)\n");
        std::fflush(stderr);
        ::_exit(1);
    }
    g_heldMessages.emplace_back(type, message.toStdString());
}

void usageError(const std::string &message)
{
    std::fprintf(stderr, "quendo: %s\nProvare «quendo --help» per maggiori informazioni.\n",
        message.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    // Large blocks come from the heap and stay there once freed, to be taken again: memory the
    // system gives anew is zeroed page by page as it is first touched, and for the hundreds of
    // megabytes that a view of a large file grows by at once that alone would keep the window
    // from its events for longer than a repaint may wait. Free memory beyond 1 GiB at the top
    // of the heap still goes back.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // One heap for every thread: what the threads that fill the views aside free is taken
    // again by the window's thread, whose growing views would otherwise touch fresh memory.
    mallopt(M_ARENA_MAX, 1);
    // Help and version need no display.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "-V") || !std::strcmp(argv[i], "--version")) {
            std::fputs(quendo::versionText("quendo").c_str(), stdout);
            return 0;
        }
    }

    QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const auto &[type, message] : g_heldMessages)
        qt_message_output(type, QMessageLogContext(), QString::fromStdString(message));
    g_heldMessages.clear();

    // What Qt left of the arguments: at most one file to start with, kept as bytes, which its
    // text may not spell.
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            usageError("opzione sconosciuta: " + arg);
            return 1;
        }
        files.push_back(arg);
    }
    if (files.size() > 1) {
        usageError(
            "si apre un file alla volta, ne sono stati dati " + std::to_string(files.size()));
        return 1;
    }

    QApplication::setApplicationName(QStringLiteral("Quendo"));
    quendo::installItalianTranslations(app);

    quendo::QtWindow window;
    quendo::Frm_clear logic(window);
    window.setCommandHandler(&logic);
    // The welcome message comes before the window is first shown.
    logic.Form_Load();
    window.showAtStoredPosition();
    if (!files.empty()) {
        // Once the window is on screen, as if New had been chosen and the file picked.
        std::error_code noFolder;
        const std::filesystem::path given = files.front();
        const QByteArray bytes = QByteArray::fromStdString(given.is_absolute()
                ? given.native()
                : std::filesystem::absolute(given, noFolder).native());
        const QString path = quendo::QtWindow::fullPath(QFile::decodeName(bytes));
        QTimer::singleShot(0, &window, [&logic, path, bytes] { logic.openSource(path, bytes); });
    }
    // A stop signal ends a run at its next whole record, then the program; between runs, at
    // once.
    quendo::catchStopSignals();
    QTimer stopSignals;
    QObject::connect(&stopSignals, &QTimer::timeout, [&logic] {
        if (!logic.running())
            quendo::endByStopSignal();
    });
    stopSignals.start(50);
    return app.exec();
}
