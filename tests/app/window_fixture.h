// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's logic on the in-memory surface, with a folder for its files.
#include "app/frm_clear.h"
#include "temp_dir.h"
#include "test_surface.h"

#include <QString>
#include <gtest/gtest.h>

namespace quendo::testing {

class WindowTest : public ::testing::Test
{
protected:
    WindowTest()
    {
        s.setCommandHandler(&w);
        w.setYieldInterval(std::chrono::nanoseconds(0));
        w.Form_Load();
        s.messages.clear();
        s.events.clear();
    }

    static QString q(const std::string &path) { return QString::fromStdString(path); }
    static QByteArray b(const std::string &bytes)
    {
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }

    // Chooses New and picks the file written with these bytes.
    std::string load(const std::string &bytes, const std::string &name = "a.txt")
    {
        std::string path = dir.write(name, bytes);
        s.dialogAnswers.push_back(q(path));
        s.messages.clear();
        EXPECT_TRUE(s.choose(Command::New));
        return path;
    }
    std::string destination() const { return s.ed_path_dest.text().toStdString(); }
    std::string destinationBytes() const { return readFile(destination()); }

    // Runs a command with these prompt answers.
    void run(Command command, std::initializer_list<QString> answers = {})
    {
        s.promptAnswers.assign(answers.begin(), answers.end());
        s.messages.clear();
        s.prompts.clear();
        ASSERT_TRUE(s.choose(command));
    }

    // State E: after a run.
    void expectAfterRun()
    {
        EXPECT_TRUE(s.Frame_work.isEnabled());
        EXPECT_TRUE(s.Frame_path.isEnabled());
        EXPECT_TRUE(s.mnu_nuovo.isEnabled());
        EXPECT_TRUE(s.mnuFiltri.isEnabled());
        EXPECT_TRUE(s.mnuUtility.isEnabled());
        EXPECT_FALSE(s.mnu_stop.isEnabled());
        EXPECT_FALSE(s.busy);
        EXPECT_EQ(s.ProgressBar1.value(), 0.0f);
        EXPECT_FALSE(w.running());
    }

    TempDir dir;
    TestSurface s;
    Frm_clear w { s };
};

} // namespace quendo::testing
