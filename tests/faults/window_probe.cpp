// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Loads a source in the window's logic, runs one command into a destination and prints what
// the window said, for the checks that must run as another user.
//   window_probe SOURCE DESTINATION unix|ascii|fixlen|replace|number [ANSWER...]
#include "app/frm_clear.h"
#include "test_surface.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>

using namespace quendo;
using namespace quendo::testing;

int main(int argc, char **argv)
{
    if (argc < 4)
        return 64;
    const std::pair<const char *, Command> names[] = { { "unix", Operation::Unix },
        { "ascii", Operation::Ascii }, { "fixlen", Operation::FixLen },
        { "replace", Operation::FindReplace }, { "number", Operation::NumberLines } };
    const auto named = std::find_if(std::begin(names), std::end(names),
        [&](const auto &n) { return std::strcmp(n.first, argv[3]) == 0; });
    if (named == std::end(names))
        return 64;

    TestSurface s;
    Frm_clear w(s);
    s.setCommandHandler(&w);
    w.setYieldInterval(std::chrono::nanoseconds(0));
    w.Form_Load();
    s.messages.clear();
    const auto say = [&] {
        for (const QString &m : s.messages)
            std::printf("message: %s\n", m.toUtf8().constData());
        s.messages.clear();
    };
    s.dialogAnswers.push_back(QFile::decodeName(argv[1]));
    s.choose(Command::New);
    say();
    if (!s.isAvailable(named->second)) {
        std::puts("not loaded");
        return 0;
    }
    s.ed_path_dest.setText(QFile::decodeName(argv[2]));
    for (int i = 4; i < argc; ++i)
        s.promptAnswers.push_back(QString::fromUtf8(argv[i]));
    s.choose(named->second);
    say();
    const bool afterRun = s.Frame_work.isEnabled() && s.Frame_path.isEnabled()
        && s.mnu_nuovo.isEnabled() && s.mnuFiltri.isEnabled() && s.mnuUtility.isEnabled()
        && !s.mnu_stop.isEnabled() && !s.busy && s.ProgressBar1.value() == 0.0f && !w.running();
    std::puts(afterRun ? "after run: ok" : "after run: wrong");
    return 0;
}
