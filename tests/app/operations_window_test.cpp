// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include <QStringList>

using namespace quendo;
using namespace quendo::testing;

namespace {

// Runs the text operations through the window and compares the bytes written, the result view, the
// messages and the counters. A table of cases pairs each small source and its replies with the
// expected output; the later tests look at what a single case cannot show, such as repeated runs,
// existing destinations and long files. Two families behave differently throughout: the whole-text
// filters replace the destination, while replacing and numbering go line by line and append to it.
struct RunCase
{
    const char *name;
    Command command;
    std::string source;
    std::vector<QString> answers;
    // Exact bytes of the file. After a whole-text filter it holds one closing CR LF more than the
    // view.
    std::string destination;
    // Exact bytes of the result view. Numbering puts a blank line after each line in the file but
    // not here.
    std::string resultView;
    QStringList messages;
};

// Lines are numbered from 1 and each ends in CR LF, so the number in a line tells its position.
std::string manyLines(int count)
{
    std::string s;
    for (int i = 1; i <= count; ++i)
        s += "riga " + std::to_string(i) + "\r\n";
    return s;
}

} // namespace

class OperationsTest : public WindowTest
{
};

// Each case loads its own source, runs one command and checks file, view and messages together,
// since the file and the view are allowed to differ.
TEST_F(OperationsTest, EachOperationWritesItsDestinationAndShowsItsResult)
{
    const QStringList none;
    // Some rows need a closer look. In "detected in another case" both lines are counted, because
    // the search ignores case, but only the exact "a" is replaced, so "AAA" stays. An empty search
    // text counts the two lines that have content and changes nothing. With length 4, "ab\r\ncd"
    // turns CR and LF into one space each and is cut every three characters, giving "ab " and "
    // cd". The euro literal is split in two because "\x80b" would be read as a single, longer hex
    // escape.
    const RunCase cases[] = {
        { "unix: LF to CR LF", Operation::Unix, "a\nb", {}, "a\r\nb\r\n", "a\r\nb", none },
        { "unix: final LF", Operation::Unix, "a\n", {}, "a\r\n\r\n", "a\r\n", none },
        { "unix: CR LF becomes CR CR LF", Operation::Unix, "a\r\nb", {}, "a\r\r\nb\r\n", "a\r\r\nb",
            none },
        { "unix: lone CR copied", Operation::Unix, "a\rb", {}, "a\rb\r\n", "a\rb", none },
        { "unix: empty", Operation::Unix, "", {}, "\r\n", "", none },
        { "ascii: ;", Operation::Ascii, "a;b;c", { ";" }, "a\r\nb\r\nc\r\n", "a\r\nb\r\nc", none },
        { "ascii: final ;", Operation::Ascii, "a;b;", { ";" }, "a\r\nb\r\n\r\n", "a\r\nb\r\n",
            none },
        { "ascii: case-sensitive", Operation::Ascii, "xXx", { "x" }, "\r\nX\r\n\r\n", "\r\nX\r\n",
            none },
        { "ascii: line ends copied", Operation::Ascii, "a;\r\nb", { " ; " }, "a\r\n\r\nb\r\n",
            "a\r\n\r\nb", none },
        { "ascii: no terminator", Operation::Ascii, "abc", { "|" }, "abc\r\n", "abc", none },
        { "ascii: euro sign", Operation::Ascii,
            "a\x80"
            "b",
            { "€" }, "a\r\nb\r\n", "a\r\nb", none },
        { "fixlen: n=3", Operation::FixLen, "abcdefg", { "3" }, "\r\nab\r\ncd\r\nef\r\ng\r\n",
            "\r\nab\r\ncd\r\nef\r\ng", none },
        { "fixlen: line ends become spaces", Operation::FixLen, "ab\r\ncd", { "4" },
            "\r\nab \r\n cd\r\n", "\r\nab \r\n cd", none },
        { "fixlen: exact multiple", Operation::FixLen, "abcd", { "3" }, "\r\nab\r\ncd\r\n",
            "\r\nab\r\ncd", none },
        { "fixlen: n=2", Operation::FixLen, "abc", { " +2 " }, "\r\na\r\nb\r\nc\r\n",
            "\r\na\r\nb\r\nc", none },
        { "fixlen: empty source", Operation::FixLen, "", { "5" }, "\r\n\r\n", "\r\n", none },
        { "replace: detected in another case", Operation::FindReplace, "AaA\r\nAAA\r\n",
            { "a", "b" }, "AbA\r\nAAA\r\n", "AbA\r\nAAA\r\n", { "Linee analizzate: 2" } },
        { "replace: no overlap", Operation::FindReplace, "aaaa\r\naaa\r\n", { "aa", "b" },
            "bb\r\nba\r\n", "bb\r\nba\r\n", { "Linee analizzate: 2" } },
        { "replace: empty replacement", Operation::FindReplace, "a-b-c\r\n", { "-", "" }, "abc\r\n",
            "abc\r\n", { "Linee analizzate: 1" } },
        { "replace: empty find", Operation::FindReplace, "a\r\n\r\nb\r\n", { "", "z" },
            "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n", { "Linee analizzate: 2" } },
        { "replace: nowhere", Operation::FindReplace, "a\r\nb\r\n", { "q", "z" }, "a\r\nb\r\n",
            "a\r\nb\r\n", { "Linee analizzate: 0" } },
        { "replace: accented pair", Operation::FindReplace, "\xC8 \xE8\r\n", { "è", "e" },
            "\xC8 e\r\n", "\xC8 e\r\n", { "Linee analizzate: 1" } },
        { "replace: literal dots", Operation::FindReplace, "a.b axb\r\n", { ".", "!" },
            "a!b axb\r\n", "a!b axb\r\n", { "Linee analizzate: 1" } },
        { "numbers: two lines", Operation::NumberLines, "a\r\nb\r\n", {},
            "1:\ta\r\n\r\n2:\tb\r\n\r\n", "1:\ta\r\n2:\tb\r\n", { "Linee analizzate: 2" } },
        { "numbers: empty line", Operation::NumberLines, "a\r\n\r\n", {},
            "1:\ta\r\n\r\n2:\t\r\n\r\n", "1:\ta\r\n2:\t\r\n", { "Linee analizzate: 2" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the line commands find no earlier destination to append
        // to.
        TempDir local;
        std::string path = local.write("src.txt", c.source);
        s.dialogAnswers.push_back(q(path));
        // Once a source is loaded New is unavailable; running Split makes it available again for
        // the next case.
        if (!s.isAvailable(Command::New))
            run(Operation::Split);
        ASSERT_TRUE(s.choose(Command::New));
        s.promptAnswers.assign(c.answers.begin(), c.answers.end());
        s.messages.clear();
        ASSERT_TRUE(s.choose(c.command));
        EXPECT_EQ(destinationBytes(), c.destination);
        EXPECT_EQ(s.ed_file_new.bytes(), b(c.resultView));
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(readFile(path), c.source) << "the source is never changed";
        expectAfterRun();
    }
}

// The source has 13 bytes: six letters, five semicolons and CR LF. Hence 5 terminators, 13 steps
// and a last character of LF.
TEST_F(OperationsTest, WholeTextFiltersReportCompletionAndCounts)
{
    load("a;b;c;d;e;f\r\n"); // one line: the bar does not move
    run(Operation::Ascii, { ";" });
    EXPECT_EQ(s.StatusBar1.panelText(1), QStringLiteral("Operazione completata!"));
    EXPECT_EQ(w.state().terminator_count, 5);
    EXPECT_EQ(w.state().step_count, 13);
    EXPECT_EQ(w.state().current_char, "\n");

    run(Operation::Unix);
    EXPECT_EQ(s.StatusBar1.simpleText(), QStringLiteral("Operazione completata!"));
    // Still 13 and not 26, so the counter starts again with each run.
    EXPECT_EQ(w.state().step_count, 13);
    // The existing CR is kept and the LF becomes CR LF. The closing CR LF that goes to the file is
    // not part of this buffer.
    EXPECT_EQ(w.state().text_buffer, "a;b;c;d;e;f\r\r\n");
}

// The old file is 1000 bytes and the new result 10, so any remainder of the old content would show
// up in the comparison.
TEST_F(OperationsTest, OverwriteReplacesAnExistingDestination)
{
    load("abcd");
    dir.write("a_New.txt", std::string(1000, 'z'));
    run(Operation::FixLen, { "3" });
    EXPECT_EQ(destinationBytes(), "\r\nab\r\ncd\r\n");
    run(Operation::FixLen, { "3" });
    EXPECT_EQ(destinationBytes(), "\r\nab\r\ncd\r\n") << "a second run gives the same result";
}

// Two runs follow each other on the same file, and the order of the expected bytes shows that
// neither the earlier content nor the first run is lost.
TEST_F(OperationsTest, LineRunsAppendToAnExistingDestination)
{
    load("x\r\ny\r\n");
    dir.write("a_New.txt", "earlier\r\n");
    run(Operation::FindReplace, { "x", "X" });
    run(Operation::NumberLines);
    EXPECT_EQ(destinationBytes(), "earlier\r\nX\r\ny\r\n1:\tx\r\n\r\n2:\ty\r\n\r\n");
}

// The source view grows by the lines read in each run: one copy after the load, two after the
// first run, three after the second. The result view is started afresh each time.
TEST_F(OperationsTest, LineRunsShowTheLinesReadAgainInTheSourceView)
{
    load("a\r\nb");
    run(Operation::NumberLines);
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("a\r\nb\r\na\r\nb\r\n"));
    run(Operation::FindReplace, { "a", "c" });
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("a\r\nb\r\na\r\nb\r\na\r\nb\r\n"));
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray("c\r\nb\r\n")) << "each run previews its own lines";
}

// The limit applies to the view alone: all 5000 lines reach the file, and counting goes on past
// the limit. The status text ends at 4999 after a replacement but at 5000 after numbering,
// although both runs handle the same lines.
TEST_F(OperationsTest, PreviewStopsAfter4001LinesAndTheStatusCountsDifferByOne)
{
    const std::string source = manyLines(5000);
    load(source);
    run(Operation::FindReplace, { "riga", "linea" });
    std::string view = s.ed_file_new.bytes().toStdString();
    EXPECT_EQ(std::count(view.begin(), view.end(), '\n'), 4001);
    EXPECT_TRUE(view.ends_with("linea 4001\r\n"));
    const std::string written = destinationBytes();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 5000);
    EXPECT_EQ(s.StatusBar1.simpleText(), QStringLiteral("Replace in corso, riga num: 4999"));
    EXPECT_EQ(w.state().step_count, 5000);
    EXPECT_EQ(w.state().work_line, "linea 5000");
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Linee analizzate: 5000") });

    float lastValue = 0;
    // The bar is read while the closing message is shown, so the value is the one reached at the
    // end of the run and not whatever the bar holds after it.
    s.onMessage = [&](const QString &) { lastValue = s.ProgressBar1.value(); };
    run(Operation::NumberLines);
    view = s.ed_file_new.bytes().toStdString();
    // The view has one line end per numbered line, so the count is again 4001 even though the file
    // gets two for each.
    EXPECT_EQ(std::count(view.begin(), view.end(), '\n'), 4001);
    EXPECT_TRUE(view.ends_with("4001:\triga 4001\r\n"));
    EXPECT_EQ(s.StatusBar1.simpleText(), QStringLiteral("Replace in corso, riga num: 5000"));
    EXPECT_EQ(lastValue, 5000.0f);
    EXPECT_EQ(w.state().work_line, "riga 5000");
}
