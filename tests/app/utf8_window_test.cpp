// The window with UTF-8 sources: shown, prompted and run by characters, the byte-order mark
// kept first in the destination; UTF-16 and UTF-32 refused.
#include "window_fixture.h"

#include <QStringList>

using namespace quendo;
using namespace quendo::testing;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

struct Utf8Case
{
    const char *name;
    Command command;
    std::string source;
    std::vector<QString> answers;
    std::optional<std::string> destination; // nullopt: none is written
    std::string resultView;
    QStringList messages;
};

} // namespace

class Utf8WindowTest : public WindowTest
{
};

TEST_F(Utf8WindowTest, EachOperationWorksOnCharacters)
{
    const QStringList none;
    const QStringList oneLine { QStringLiteral("Linee analizzate: 1") };
    const Utf8Case cases[] = {
        { "unix: bytes as they are", Command::Unix, "città\nè", {}, "città\r\nè\r\n", "città\r\nè",
            none },
        { "unix: the mark stays first", Command::Unix, kBom + "a\nb", {}, kBom + "a\r\nb\r\n",
            "a\r\nb", none },
        { "ascii: a two-byte terminator", Command::Ascii, "a§b§c", { " § " }, "a\r\nb\r\nc\r\n",
            "a\r\nb\r\nc", none },
        { "ascii: a character beyond the code page", Command::Ascii, "uno→due", { "→" },
            "uno\r\ndue\r\n", "uno\r\ndue", none },
        { "ascii: two characters refused", Command::Ascii, "città", { "àà" }, std::nullopt, "",
            { QStringLiteral("Inserire al max un carattere!") } },
        { "ascii: the mark stays first", Command::Ascii, kBom + "é;b", { ";" }, kBom + "é\r\nb\r\n",
            "é\r\nb", none },
        { "fixlen: never splits a character", Command::FixLen, "città", { "3" },
            "\r\nci\r\ntt\r\nà\r\n", "\r\nci\r\ntt\r\nà", none },
        { "fixlen: the mark before the first CR LF", Command::FixLen, kBom + "àbcd", { "3" },
            kBom + "\r\nàb\r\ncd\r\n", "\r\nàb\r\ncd", none },
        { "replace: the upper-case form found", Command::FindReplace, "È così\r\nè\r\n",
            { "È", "E" }, "E così\r\nè\r\n", "E così\r\nè\r\n",
            { QStringLiteral("Linee analizzate: 2") } },
        { "replace: Greek, beyond the code page", Command::FindReplace, "ΩΜΈΓΑ ωμέγα\r\n",
            { "ωμέγα", "omega" }, "ΩΜΈΓΑ omega\r\n", "ΩΜΈΓΑ omega\r\n", oneLine },
        { "replace: the mark stays first", Command::FindReplace, kBom + "àbc\r\n", { "À", "x" },
            kBom + "àbc\r\n", "àbc\r\n", oneLine },
        { "numbers: the mark before 1:", Command::NumberLines, kBom + "uno\r\ndue", {},
            kBom + "1:\tuno\r\n\r\n2:\tdue\r\n\r\n", "1:\tuno\r\n2:\tdue\r\n",
            { QStringLiteral("Linee analizzate: 2") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir local;
        const std::string path = local.write("src.txt", c.source);
        s.dialogAnswers.push_back(q(path));
        if (!s.isAvailable(Command::New))
            run(Command::Split);
        ASSERT_TRUE(s.choose(Command::New));
        EXPECT_EQ(s.ed_file.encoding, Encoding::Utf8);
        s.promptAnswers.assign(c.answers.begin(), c.answers.end());
        s.messages.clear();
        ASSERT_TRUE(s.choose(c.command));
        if (c.destination) {
            EXPECT_EQ(destinationBytes(), *c.destination);
        } else {
            EXPECT_FALSE(fileExists(destination()));
        }
        EXPECT_EQ(s.ed_file_new.bytes(), b(c.resultView));
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(readFile(path), c.source) << "the source is never changed";
        expectAfterRun();
    }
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
        run(Command::Split);
    }
}

TEST_F(Utf8WindowTest, Utf16AndUtf32SourcesAreRefused)
{
    using namespace std::string_literals;
    const std::pair<std::string, QString> cases[] = {
        { "\xFF\xFE"
          "c\0i\0"s,
            QStringLiteral("UTF-16 LE") },
        { "\xFE\xFF\0c\0i"s, QStringLiteral("UTF-16 BE") },
        { "c\0i\0t\0t\0\xE0\0\r\0\n\0"s, QStringLiteral("UTF-16 LE") },
        { "\xFF\xFE\0\0c\0\0\0"s, QStringLiteral("UTF-32 LE") },
    };
    load("prima\r\n");
    run(Command::Split);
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
        EXPECT_FALSE(s.isAvailable(Command::Unix));
        EXPECT_TRUE(s.isAvailable(Command::New));
        EXPECT_EQ(readFile(path), bytes);
    }
}

TEST_F(Utf8WindowTest, TheMarkIsNotWrittenIntoTheMiddleOfAnAppendedDestination)
{
    load(kBom + "uno\r\n");
    run(Command::NumberLines);
    run(Command::FindReplace, { "UNO", "1" });
    EXPECT_EQ(destinationBytes(), kBom + "1:\tuno\r\n\r\n" + "uno\r\n");

    dir.write("a_New.txt", "earlier\r\n");
    run(Command::NumberLines);
    EXPECT_EQ(destinationBytes(), "earlier\r\n1:\tuno\r\n\r\n");

    dir.write("a_New.txt", "");
    run(Command::FindReplace, { "x", "y" });
    EXPECT_EQ(destinationBytes(), kBom + "uno\r\n") << "an empty file is written from its start";
}

TEST_F(Utf8WindowTest, PromptsTakeAnyCharacterAndTheStateKeepsCharacters)
{
    load("a€b€");
    run(Command::Ascii, { "€" });
    EXPECT_EQ(destinationBytes(), "a\r\nb\r\n\r\n");
    EXPECT_EQ(w.state().terminator_count, 2);
    EXPECT_EQ(w.state().step_count, 4) << "characters read";
    EXPECT_EQ(w.state().current_char, "€");
    EXPECT_TRUE(s.messages.isEmpty());
}
