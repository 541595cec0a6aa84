// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The window with UTF-16 sources: shown as characters, its lines counted by the line rule,
// prompted and run by characters, the destination written in the source's UTF-16.
#include "window_fixture.h"

#include "utf16_cases.h"

#include <QStringList>

using namespace quendo;
using namespace quendo::testing;

// Runs the window on UTF-16 sources of both byte orders and compares what it shows with what it
// writes. The views hold UTF-8 while the destination keeps the source's byte order and mark, so
// each check of a view has a different expected text from the check of the file. The shared cases
// each get a folder of their own but go through one window, which needs a run between two loads.
// UTF-32 stops at the load and leaves no operation to start.
class Utf16WindowTest : public WindowTest
{
};

TEST_F(Utf16WindowTest, EachOperationWorksOnCharacters)
{
    for (const Utf16Case &c : utf16Cases()) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps src_New.txt of one case from being the earlier
        // destination of the next.
        TempDir local;
        const std::string path = local.write("src.txt", c.source);
        if (c.before)
            local.write("src_New.txt", *c.before);
        // The dialog's answer may be queued before the Split below, because run() clears the
        // prompt answers and messages but not the dialog answers.
        s.dialogAnswers.push_back(q(path));
        if (!s.isAvailable(Command::New))
            run(Operation::Split);
        ASSERT_TRUE(s.choose(Command::New));
        EXPECT_EQ(s.ed_file.encoding, c.little ? Encoding::Utf16Le : Encoding::Utf16Be);
        s.promptAnswers.clear();
        for (const std::string &input : c.inputs)
            s.promptAnswers.push_back(q(input));
        s.messages.clear();
        ASSERT_TRUE(s.choose(c.operation));
        EXPECT_EQ(destinationBytes(), c.destination);
        EXPECT_EQ(s.messages, c.message.empty() ? QStringList() : QStringList { q(c.message) });
        EXPECT_EQ(readFile(path), c.source) << "the source is never changed";
        expectAfterRun();
    }
}

TEST_F(Utf16WindowTest, TheViewsShowTheCharactersAndTheLinesOfTheRule)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        Encoding encoding;
        std::string view; // UTF-8, as the views hold it
        int lines;
    };
    // The line rule works on characters: "a\nb\r\nc\rd" has the lines "a\nb", "c" and "d". A
    // source without a mark is still recognised, and a mark with nothing after it counts no line.
    const Case cases[] = {
        { "the mark is not shown", kLeMark + le(u"uno;due\r\ntre"), Encoding::Utf16Le,
            "uno;due\r\ntre\r\n", 2 },
        { "an LF alone ends no line", le(u"a\nb\r\nc\rd"), Encoding::Utf16Le, "a\nb\r\nc\r\nd\r\n",
            3 },
        { "han without a mark", be(u"中文\r\n字\r\n"), Encoding::Utf16Be, "中文\r\n字\r\n", 2 },
        { "a pair", kBeMark + be(u"😀\r\n"), Encoding::Utf16Be, "😀\r\n", 1 },
        { "the mark alone", kLeMark, Encoding::Utf16Le, "", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.bytes);
        EXPECT_TRUE(s.messages.isEmpty());
        EXPECT_EQ(s.ed_file.encoding, c.encoding);
        EXPECT_EQ(s.ed_file_new.encoding, c.encoding);
        EXPECT_EQ(s.ed_file.bytes(), b(c.view));
        EXPECT_EQ(s.StatusBar1.panelText(3), QString::number(c.lines) + QStringLiteral(" linee"));
        run(Operation::Split);
    }
    // What a run shows is characters too, in both views.
    load(kLeMark + le(u"uno;due\r\n"));
    run(Operation::Ascii, { QStringLiteral(";") });
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray("uno\r\ndue\r\n"));
    // The terminator gives one CR LF, the source's own CR LF follows "due", and the run closes
    // with another, which the view above does not show.
    EXPECT_EQ(destinationBytes(), kLeMark + le(u"uno\r\ndue\r\n\r\n"));
    run(Operation::NumberLines);
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray("1:\tuno;due\r\n"));
    // The runs add to this view instead of replacing it, so the loaded line stands there twice.
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("uno;due\r\nuno;due\r\n"));
}

TEST_F(Utf16WindowTest, Utf32IsRefusedHoweverItEnds)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, where a plain literal would be cut at the first one. Both
    // sources are nine bytes long, not a multiple of four, and the second has no mark.
    const std::pair<std::string, QString> cases[] = {
        { "\xFF\xFE\0\0c\0\0\0\n"s, QStringLiteral("UTF-32 LE") },
        { "\0\0\0c\0\0\0i\n"s, QStringLiteral("UTF-32 BE") },
    };
    for (const auto &[bytes, name] : cases) {
        SCOPED_TRACE(name.toStdString());
        const std::string path = load(bytes, "wide.txt");
        ASSERT_EQ(s.messages.size(), 1);
        EXPECT_TRUE(s.messages[0].contains(QStringLiteral("» è codificato in ") + name
            + QStringLiteral(": le operazioni lo rovinerebbero")))
            << s.messages[0].toStdString();
        EXPECT_FALSE(s.isAvailable(Operation::Unix));
        EXPECT_TRUE(s.isAvailable(Command::New));
    }
}
