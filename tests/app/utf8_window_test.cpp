// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The window with UTF-8 sources: shown, prompted and run by characters, the byte-order mark
// kept first in the destination; UTF-32 refused.
#include "window_fixture.h"

#include "utf8_cases.h"

#include <QStringList>

using namespace quendo;
using namespace quendo::testing;

// Runs the window on UTF-8 sources and on those that look like UTF-8 but are not. A load judges
// the whole file and sets the encoding of both views, and that choice then governs how prompts are
// taken, how characters are counted and whether a byte-order mark opens the destination. The tests
// reuse one window, so a run stands between successful loads to make New available again, while a
// refused load leaves New available by itself.
class Utf8WindowTest : public WindowTest
{
};

TEST_F(Utf8WindowTest, EachOperationWorksOnCharacters)
{
    for (const Utf8Case &c : utf8Cases()) {
        SCOPED_TRACE(c.name);
        TempDir local;
        const std::string path = local.write("src.txt", c.source);
        if (c.before)
            local.write("src_New.txt", *c.before);
        // Queued ahead of the Split that may follow, since run() leaves the dialog answers alone.
        // The prompt answers are set only after the load, because that run would clear them.
        s.dialogAnswers.push_back(q(path));
        if (!s.isAvailable(Command::New))
            run(Operation::Split);
        ASSERT_TRUE(s.choose(Command::New));
        EXPECT_EQ(s.ed_file.encoding, Encoding::Utf8);
        s.promptAnswers.clear();
        for (const std::string &input : c.inputs)
            s.promptAnswers.push_back(q(input));
        s.messages.clear();
        ASSERT_TRUE(s.choose(c.operation));
        // A case without a destination expects that no file was made at all, which an empty file
        // would not satisfy.
        if (c.destination) {
            EXPECT_EQ(destinationBytes(), *c.destination);
        } else {
            EXPECT_FALSE(fileExists(destination()));
        }
        EXPECT_EQ(s.messages, c.message.empty() ? QStringList() : QStringList { q(c.message) });
        EXPECT_EQ(readFile(path), c.source) << "the source is never changed";
        expectAfterRun();
    }
}

TEST_F(Utf8WindowTest, TheViewsShowTheTextWithoutTheMark)
{
    load(kBom + "uno;due\r\n");
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("uno;due\r\n"));
    run(Operation::Ascii, { ";" });
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray("uno\r\ndue\r\n"));
    run(Operation::NumberLines);
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray("1:\tuno;due\r\n"));
    // Loading shows the line once and the runs add to the view, hence twice, while the
    // destination's view holds only the last run's output.
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("uno;due\r\nuno;due\r\n"));
}

TEST_F(Utf8WindowTest, LoadingDecidesTheEncoding)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        Encoding encoding;
        std::string view;
        int lines;
    };
    // One byte that is not valid UTF-8 turns the whole file into Windows-1252, whatever valid
    // sequences or mark come before it. The mark is then ordinary text and appears in the view.
    // Pure ASCII also counts as Windows-1252, and a mark alone is UTF-8 with no lines.
    const Case cases[] = {
        { "accents in UTF-8", "città\r\nperché\r\n", Encoding::Utf8, "città\r\nperché\r\n", 2 },
        { "the mark is not shown", kBom + "uno\r\ndue", Encoding::Utf8, "uno\r\ndue\r\n", 2 },
        { "the mark alone", kBom, Encoding::Utf8, "", 0 },
        { "ASCII only", "uno\r\n", Encoding::Windows1252, "uno\r\n", 1 },
        { "code-page accents", "citt\xE0\r\n", Encoding::Windows1252, "citt\xE0\r\n", 1 },
        { "UTF-8 with a code-page byte", "città \xE8\r\n", Encoding::Windows1252, "città \xE8\r\n",
            1 },
        { "a mark before code-page bytes", kBom + "\xE8", Encoding::Windows1252, kBom + "\xE8\r\n",
            1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.bytes);
        EXPECT_TRUE(s.messages.isEmpty());
        EXPECT_EQ(s.ed_file.encoding, c.encoding);
        EXPECT_EQ(s.ed_file_new.encoding, c.encoding);
        EXPECT_EQ(s.ed_file.bytes(), b(c.view));
        EXPECT_EQ(s.StatusBar1.panelText(3), QString::number(c.lines) + QStringLiteral(" linee"));
        run(Operation::Split);
    }
}

TEST_F(Utf8WindowTest, AFileIsJudgedWholeAtEverySizeAroundAMebibyte)
{
    // è, ASCII, then a lone lead byte: the code page, however near its size to the mebibyte
    // that a pipe is judged on.
    const std::size_t mib = std::size_t(1) << 20;
    for (const std::size_t size : { mib - 1, mib, mib + 1 }) {
        SCOPED_TRACE(size);
        // Two bytes for the è, size - 3 letters and one lead byte make exactly size bytes. The
        // byte that decides is the last, so a judgement that stopped short of the end would say
        // UTF-8.
        const std::string source = "\xC3\xA8" + std::string(size - 3, 'a') + "\xC3";
        load(source);
        EXPECT_TRUE(s.messages.isEmpty());
        EXPECT_EQ(s.ed_file.encoding, Encoding::Windows1252);
        EXPECT_EQ(s.ed_file.bytes(), b(source + "\r\n"));
        run(Operation::Split);
    }
}

TEST_F(Utf8WindowTest, Utf32SourcesAreRefused)
{
    using namespace std::string_literals;
    // With a mark and without, in both byte orders, and with lengths that are and are not a
    // multiple of four. The mark FF FE 00 00 starts with the UTF-16 LE one, so the longer mark has
    // to be recognised first.
    const std::pair<std::string, QString> cases[] = {
        { "\xFF\xFE\0\0c\0\0\0\n"s, QStringLiteral("UTF-32 LE") },
        { "\0\0\xFE\xFF\0\0\0c"s, QStringLiteral("UTF-32 BE") },
        { "c\0\0\0i\0\0\0\r\0\0\0\n\0\0\0"s, QStringLiteral("UTF-32 LE") },
        { "\xFF\xFE\0\0c\0\0\0"s, QStringLiteral("UTF-32 LE") },
    };
    // A successful load and run come first, so the operations are available and the refusal has to
    // take them away.
    load("prima\r\n");
    run(Operation::Split);
    for (const auto &[bytes, name] : cases) {
        SCOPED_TRACE(name.toStdString());
        const std::string path = load(bytes, "wide.txt");
        ASSERT_EQ(s.messages.size(), 1);
        EXPECT_EQ(s.messages[0],
            QStringLiteral("Il file di origine «") + q(path) + QStringLiteral("» è codificato in ")
                + name
                + QStringLiteral(": le operazioni lo rovinerebbero, perché leggono solo testo in "
                                 "UTF-8 o in Windows-1252. Nessun file è stato scritto."));
        // Nothing was loaded: no operation can start, and another source can be chosen.
        EXPECT_FALSE(s.isAvailable(Operation::Unix));
        EXPECT_TRUE(s.isAvailable(Command::New));
        EXPECT_EQ(readFile(path), bytes);
    }
}

TEST_F(Utf8WindowTest, TheMarkIsNotWrittenIntoTheMiddleOfAnAppendedDestination)
{
    load(kBom + "uno\r\n");
    run(Operation::NumberLines);
    // The search is case-sensitive, so "UNO" finds nothing and the line is appended unchanged. The
    // point is the join: the second run adds to a file that already begins with the mark and must
    // not write another.
    run(Operation::FindReplace, { "UNO", "1" });
    EXPECT_EQ(destinationBytes(), kBom + "1:\tuno\r\n\r\n" + "uno\r\n");

    // The destination is replaced behind the window's back by one without a mark. The source is
    // still loaded, so the next run appends to it, and no mark is added.
    dir.write("a_New.txt", "earlier\r\n");
    run(Operation::NumberLines);
    EXPECT_EQ(destinationBytes(), "earlier\r\n1:\tuno\r\n\r\n");

    dir.write("a_New.txt", "");
    run(Operation::FindReplace, { "x", "y" });
    EXPECT_EQ(destinationBytes(), kBom + "uno\r\n") << "an empty file is written from its start";
}

TEST_F(Utf8WindowTest, PromptsTakeAnyCharacterAndTheStateKeepsCharacters)
{
    // Eight bytes but four characters, since each € takes three bytes. The counts below are of
    // characters, and the last one read is kept whole.
    load("a€b€");
    run(Operation::Ascii, { "€" });
    EXPECT_EQ(destinationBytes(), "a\r\nb\r\n\r\n");
    EXPECT_EQ(w.state().terminator_count, 2);
    EXPECT_EQ(w.state().step_count, 4) << "characters read";
    EXPECT_EQ(w.state().current_char, "€");
    EXPECT_TRUE(s.messages.isEmpty());
}
