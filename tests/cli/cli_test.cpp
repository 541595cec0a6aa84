// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli as a user meets it: destinations, messages and exit statuses.
#include "run_cli.h"
#include "sanitizers.h"
#include "temp_dir.h"
#include "textfiles/file_messages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

using namespace quendo;
using namespace quendo::testing;

namespace {

// Starts the real quendo-cli in temporary folders and checks its exit status, both output streams
// and the files it leaves. The statuses follow one scheme: 0 for success, 1 for a call refused
// before any work, 2 for a file that could not be read or written. A table covers single calls on
// a.txt, and the tests after it cover several sources, the standard streams, destinations that are
// the source itself, and failures forced by full devices, closed pipes and limits on file size or
// memory. Most also count the folder's entries, which reveals a leftover temporary file.
bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// One call in a fresh folder holding the source a.txt, whose destination is a_New.txt.
struct Case
{
    // Also becomes the end of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only.
    const char *name;
    std::vector<std::string> args;
    std::string source;
    // An empty optional means no file, while an empty string means a file of no bytes. The two
    // lead to different checks, so {} and "" are not interchangeable in the table.
    std::optional<std::string> before; // the destination beforehand, if there is one
    int status;
    std::optional<std::string> after; // the destination afterwards, if there is one
    std::string err; // a part of stderr; empty: stderr stays empty
};

// GoogleTest finds this by its argument's type and prints the case's name in failures. Without it
// the parameter would be shown as raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class Operations : public ::testing::TestWithParam<Case>
{
};

// Writes the source and any earlier destination into a new folder, runs the program there so that
// relative names resolve, then compares the streams and both files.
TEST_P(Operations, WriteTheExpectedDestination)
{
    const Case &c = GetParam();
    TempDir dir;
    dir.write("a.txt", c.source);
    if (c.before)
        dir.write("a_New.txt", *c.before);
    CliCall call;
    call.args = c.args;
    call.cwd = dir.path();
    const CliResult r = runCli(call);

    EXPECT_EQ(r.status, c.status) << r.err;
    // The empty string is found in every text, so an expected silence needs a comparison of its
    // own.
    if (c.err.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_TRUE(contains(r.err, c.err)) << r.err;
    EXPECT_EQ(r.out, "");
    if (c.after)
        EXPECT_EQ(readFile(dir.path("a_New.txt")), *c.after);
    else
        EXPECT_FALSE(fileExists(dir.path("a_New.txt")));
    EXPECT_EQ(readFile(dir.path("a.txt")), c.source);
    // The source alone, or the source and its destination. One entry more would be a file the
    // program failed to remove.
    EXPECT_EQ(entriesIn(dir.path()), c.after ? 2u : 1u) << "no temporary file is left behind";
}

const std::string kNone;

// Some results need tracing. In unix the LF of an existing CR LF is converted too, so "b\r\n"
// becomes "b\r\r\n", and a last CR LF closes the file. In fixlen a length of 4 gives rows of three
// characters after an opening CR LF: "abcdefg" and its line end give "abc", "def" and "g" with two
// spaces. In number a lone LF stays in its line. Where the destination is {} no file may exist, so
// replace on an empty source creates none, while number --truncate empties the one already there.
INSTANTIATE_TEST_SUITE_P(Cli, Operations,
    ::testing::Values(
        Case { "unix", { "unix", "a.txt" }, "a\nb\r\nc", {}, 0, "a\r\nb\r\r\nc\r\n", kNone },
        Case { "unix_empty", { "unix", "a.txt" }, "", {}, 0, "\r\n", kNone },
        Case { "unix_overwrites", { "unix", "a.txt" }, "x", "earlier\r\n", 0, "x\r\n", kNone },
        Case { "ascii", { "ascii", "--terminator= ; ", "a.txt" }, "a;b\n;", {}, 0,
            "a\r\nb\n\r\n\r\n", kNone },
        Case { "ascii_code_page", { "ascii", "-t", "€", "a.txt" }, "x\x80y", {}, 0, "x\r\ny\r\n",
            kNone },
        Case { "fixlen", { "fixlen", "-n", "4", "a.txt" }, "abcdefg\r\n", {}, 0,
            "\r\nabc\r\ndef\r\ng  \r\n", kNone },
        Case { "fixlen_blanks_and_sign", { "fixlen", "--length= +3\t", "a.txt" }, "abc", {}, 0,
            "\r\nab\r\nc\r\n", kNone },
        Case { "fixlen_empty", { "fixlen", "-n2", "a.txt" }, "", {}, 0, "\r\n\r\n", kNone },
        Case { "replace", { "replace", "-f", "ab", "-r", "X", "a.txt" }, "abAB\r\nxx\nAb\rzz", {},
            0, "XAB\r\nxx\nAb\r\nzz\r\n", "Linee analizzate: 2\n" },
        Case { "replace_appends", { "replace", "-f", "ab", "-r", "", "a.txt" }, "cab",
            "earlier\r\n", 0, "earlier\r\nc\r\n", "Linee analizzate: 1\n" },
        Case { "replace_truncate", { "replace", "--truncate", "--find=b", "--replace=B", "a.txt" },
            "b", "earlier\r\n", 0, "B\r\n", "Linee analizzate: 1\n" },
        Case { "replace_code_page", { "replace", "-f", "é", "-r", "è", "a.txt" }, "\xC9t\xE9", {},
            0, "\xC9t\xE8\r\n", "Linee analizzate: 1\n" },
        Case { "replace_empty_find", { "replace", "-f", "", "-r", "z", "a.txt" }, "a\r\rb", {}, 0,
            "a\r\n\r\nb\r\n", "Linee analizzate: 2\n" },
        Case { "replace_empty_source", { "replace", "-f", "a", "-r", "b", "a.txt" }, "", {}, 0, {},
            "Linee analizzate: 0\n" },
        Case { "number", { "number", "a.txt" }, "a\r\n\r\nb\n", {}, 0,
            "1:\ta\r\n\r\n2:\t\r\n\r\n3:\tb\n\r\n\r\n", "Linee analizzate: 3\n" },
        Case { "number_appends", { "number", "a.txt" }, "x", "earlier\r\n", 0,
            "earlier\r\n1:\tx\r\n\r\n", "Linee analizzate: 1\n" },
        Case { "number_truncate_empty_source", { "number", "--truncate", "a.txt" }, "",
            "earlier\r\n", 0, "", "Linee analizzate: 0\n" },
        Case { "number_quiet", { "number", "-q", "a.txt" }, "x", {}, 0, "1:\tx\r\n\r\n", kNone },

        Case { "terminator_two_characters", { "ascii", "-t", "ab", "a.txt" }, "a", {}, 1, {},
            "Inserire al max un carattere!" },
        Case { "terminator_only_spaces", { "ascii", "-t", "  ", "a.txt" }, "a", {}, 1, {},
            "Inserire al max un carattere!" },
        Case { "terminator_outside_code_page", { "ascii", "-t", "Ω", "a.txt" }, "a", {}, 1, {},
            "«Ω»" },
        Case { "length_one", { "fixlen", "-n", "1", "a.txt" }, "a", {}, 1, {},
            "Numero di caratteri non valido!" },
        Case { "length_too_large", { "fixlen", "-n", "32768", "a.txt" }, "a", {}, 1, {},
            "Numero di caratteri non valido!" },
        Case { "length_not_a_number", { "fixlen", "--length=4x", "a.txt" }, "a", {}, 1, {},
            "Numero di caratteri non valido!" },
        Case { "find_outside_code_page", { "replace", "-f", "→", "-r", "x", "a.txt" }, "a",
            "earlier", 1, "earlier", "«→»" },
        Case { "replacement_outside_code_page", { "replace", "-f", "a", "-r", "日", "a.txt" }, "a",
            {}, 1, {}, "«日»" },
        Case { "find_not_utf8", { "replace", "-f", "\xFF", "-r", "x", "a.txt" }, "a", {}, 1, {},
            "UTF-8" },
        Case { "unknown_operation", { "split", "a.txt" }, "a", {}, 1, {}, "«split»" },
        Case { "unknown_option", { "unix", "--frobnicate", "a.txt" }, "a", {}, 1, {},
            "«--frobnicate»" },
        Case {
            "option_of_another_operation", { "unix", "-t", ";", "a.txt" }, "a", {}, 1, {}, "«-t»" },
        Case { "missing_terminator", { "ascii", "a.txt" }, "a", {}, 1, {}, "«--terminator»" },
        Case { "missing_replacement", { "replace", "-f", "a", "a.txt" }, "a", {}, 1, {},
            "«--replace»" },
        Case { "missing_value", { "fixlen", "a.txt", "-n" }, "a", {}, 1, {}, "«-n»" },
        Case { "no_source", { "number" }, "a", {}, 1, {}, "origine" },
        Case { "output_with_two_sources", { "unix", "-o", "a_New.txt", "a.txt", "a.txt" }, "a", {},
            1, {}, "una sola origine" },
        Case { "stdin_without_output", { "unix", "-" }, "a", {}, 1, {}, "«-o»" },

        // Long options by any unambiguous beginning, as getopt_long takes them.
        Case { "long_option_prefixes", { "fixlen", "--len=4", "--qui", "a.txt" }, "abcdefg", {}, 0,
            "\r\nabc\r\ndef\r\ng\r\n", kNone },
        Case { "long_option_prefix_before_its_value",
            { "replace", "--fi", "b", "--rep", "B", "--trunc", "a.txt" }, "b", "earlier", 0,
            "B\r\n", "Linee analizzate: 1\n" },
        Case { "ambiguous_prefix", { "unix", "--t", "a.txt" }, "a", {}, 1, {},
            "quendo-cli: l'opzione «--t» è ambigua: può essere --terminator, --truncate.\n" },
        Case { "value_for_an_option_without_one", { "unix", "--qu=si", "a.txt" }, "a", {}, 1, {},
            "quendo-cli: l'opzione «--quiet» non accetta un valore.\n" },
        Case { "options_after_the_sources", { "number", "a.txt", "-q" }, "x", {}, 0,
            "1:\tx\r\n\r\n", kNone },
        Case { "after_double_dash_only_sources", { "unix", "--", "-q" }, "a", {}, 2, {}, "«-q»" },
        // Values out of range name the option as given and what it takes.
        Case { "length_range_short", { "fixlen", "-n", "1", "a.txt" }, "a", {}, 1, {},
            "quendo-cli: -n: la lunghezza deve essere fra 2 e 32767, non «1». Numero di "
            "caratteri non valido!\n" },
        Case { "length_range_long", { "fixlen", "--length=32768", "a.txt" }, "a", {}, 1, {},
            "quendo-cli: --length: la lunghezza deve essere fra 2 e 32767, non «32768»." },
        Case { "terminator_range", { "ascii", "-t", "ab", "a.txt" }, "a", {}, 1, {},
            "quendo-cli: -t: il terminatore deve essere un solo carattere (gli spazi attorno "
            "non contano), non «ab». Inserire al max un carattere!\n" },
        Case { "jobs_zero", { "unix", "-j", "0", "a.txt" }, "a", {}, 1, {},
            "quendo-cli: -j: il numero di lavori deve essere fra 1 e 1024, non «0».\n" },
        Case { "jobs_too_many", { "unix", "--jobs=1025", "a.txt" }, "a", {}, 1, {},
            "quendo-cli: --jobs: il numero di lavori deve essere fra 1 e 1024, non «1025».\n" },
        Case { "jobs_not_a_number", { "unix", "-j", "+2", "a.txt" }, "a", {}, 1, {}, "non «+2»." },
        Case { "jobs_missing_value", { "unix", "a.txt", "--jobs" }, "a", {}, 1, {},
            "quendo-cli: l'opzione «--jobs» richiede un valore.\n" },
        Case {
            "jobs_one_source", { "unix", "-j", "8", "a.txt" }, "a\n", {}, 0, "a\r\n\r\n", kNone }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cli, HelpAndVersion)
{
    // Help is given although no source follows the operation, a call that would otherwise be
    // refused.
    CliResult help = runCli({ "number", "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "AGGIUNGONO")) << help.out;
    EXPECT_TRUE(contains(help.out, "--truncate"));
    EXPECT_EQ(help.err, "");
    CliResult version = runCli({ "--version" });
    EXPECT_EQ(version.status, 0);
    // The name and version open it; the copyright and licence lines that follow are checked
    // by tests/startup/version.sh.
    EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "quendo-cli 1.0\n");
    EXPECT_TRUE(contains(runCli({ "unix" }).err, "--help")) << "a usage error points at the help";
}

TEST(Cli, ShortHelpAndVersionAndTheirPlaceAmongOtherOptions)
{
    // These two outputs are what the shorter spellings are compared with, so the test stops here
    // if either call fails.
    const CliResult help = runCli({ "--help" });
    const CliResult version = runCli({ "--version" });
    ASSERT_EQ(help.status, 0);
    ASSERT_EQ(version.status, 0);
    // Covers the short form, an abbreviated long one, and -h joined to another short option. A
    // length of 1 would be refused in a real run, but help is shown before the value matters.
    const std::vector<std::vector<std::string>> asHelp
        = { { "-h" }, { "--he" }, { "fixlen", "-n", "1", "-h" }, { "unix", "-qh" } };
    for (const auto &args : asHelp) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 0) << args.back();
        EXPECT_EQ(r.out, help.out) << args.back();
        EXPECT_EQ(r.err, "") << args.back();
    }
    for (const auto &args : std::vector<std::vector<std::string>> { { "-V" }, { "--vers" } }) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.out, version.out) << args.back();
        EXPECT_EQ(r.status, 0);
    }
    // Help wins over version, and neither over a usage error.
    EXPECT_EQ(runCli({ "-V", "-h" }).out, help.out);
    // Help loses to an unknown option even when it comes first, so the whole command line is read
    // before anything is printed.
    const CliResult wrong = runCli({ "--help", "--nessuna" });
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_TRUE(contains(wrong.err, "opzione sconosciuta «--nessuna»")) << wrong.err;
    for (const char *option : { "-j", "--jobs", "-h", "--help", "-V", "--version" })
        EXPECT_TRUE(contains(help.out, option)) << option;
}

TEST(Cli, HelpAndMessagesNameEachOperationWithWhatItRequires)
{
    const std::string help = runCli({ "--help" }).out;
    // The first part is one long block, so it also fixes the order of the operations, their
    // alignment and the option that each requires.
    for (const char *part :
        { "Operazioni:\n"
          "  unix      ogni LF diventa CR LF\n"
          "  ascii     ogni carattere terminatore diventa CR LF (richiede -t)\n"
          "  fixlen    righe di lunghezza fissa; CR e LF diventano spazi (richiede -n)\n"
          "  replace   trova e sostituisce in ogni riga (richiede -f e -r)\n"
          "  number    numera le righe\n"
          "\n"
          "Opzioni:\n"
          "  -t, --terminator=C    il carattere terminatore (ascii); gli spazi attorno sono "
          "ignorati\n"
          "  -n, --length=N        la lunghezza delle righe, da 2 a 32767 (fixlen)\n"
          "  -f, --find=TESTO      il testo da cercare (replace); può essere vuoto\n"
          "  -r, --replace=TESTO   il testo che lo sostituisce (replace); può essere vuoto\n",
            "      --truncate        replace e number: svuota prima la destinazione\n",
            "\nunix, ascii e fixlen riscrivono tutta la destinazione,",
            "\nreplace e number, come nella finestra, AGGIUNGONO",
            "\nLe righe lette da replace e number finiscono a ogni CR" })
        EXPECT_TRUE(contains(help, part)) << part;
    // The type is written out because bare braces would not say whether an argument list or a
    // CliCall is meant.
    EXPECT_EQ(runCli(std::vector<std::string> {}).err,
        "quendo-cli: manca l'operazione (unix, ascii, fixlen, replace o number).\n"
        "Provare «quendo-cli --help» per maggiori informazioni.\n");
    EXPECT_EQ(runCli({ "dividi", "a.txt" }).err,
        "quendo-cli: operazione sconosciuta «dividi» (possibili: unix, ascii, fixlen, replace, "
        "number).\n"
        "Provare «quendo-cli --help» per maggiori informazioni.\n");
    EXPECT_EQ(runCli({ "replace", "-f", "a", "a.txt" }).err,
        "quendo-cli: l'operazione «replace» richiede l'opzione «--replace».\n"
        "Provare «quendo-cli --help» per maggiori informazioni.\n");
}

TEST(Cli, StandardInputAndOutput)
{
    // As a source "-" reads the standard input, and after -o it writes the standard output.
    CliResult unix = runCli({ "unix", "-", "-o", "-" }, "a\nb");
    EXPECT_EQ(unix.status, 0);
    EXPECT_EQ(unix.out, "a\r\nb\r\n");
    EXPECT_EQ(unix.err, "");

    // The options may also come before the source. The CR separates two lines, and their count
    // goes to stderr so that a pipe receives only the numbered text.
    CliResult number = runCli({ "number", "-o", "-", "-" }, "x\ry");
    EXPECT_EQ(number.status, 0);
    EXPECT_EQ(number.out, "1:\tx\r\n\r\n2:\ty\r\n\r\n") << "messages never mix with the output";
    EXPECT_EQ(number.err, "Linee analizzate: 2\n");

    TempDir dir;
    const std::string dest = dir.write("out.txt", "earlier\r\n");
    // Naming the destination does not change how it is written: replace still appends after what
    // the file holds.
    CliResult appended = runCli({ "replace", "-f", "a", "-r", "b", "-", "--output=" + dest }, "a");
    EXPECT_EQ(appended.status, 0);
    EXPECT_EQ(readFile(dest), "earlier\r\nb\r\n");
}

TEST(Cli, SeveralSourcesEachGetTheirOwnDestination)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path("sub"));
    std::filesystem::create_directory(dir.path("folder"));
    dir.write("a.txt", "a");
    dir.write("sub/b.txt", "b\rc");
    dir.write("z.txt", "z");
    CliCall call;
    call.cwd = dir.path();
    // The missing file and the folder stand between good sources, so the later destinations exist
    // only if the program goes on after each failure. The status must still be 2, although the
    // last source succeeds.
    call.args = { "number", "a.txt", "missing.txt", "sub/b.txt", "folder", "z.txt" };
    CliResult r = runCli(call);

    EXPECT_EQ(r.status, 2) << "a source that cannot be read does not stop the others";
    EXPECT_EQ(readFile(dir.path("a_New.txt")), "1:\ta\r\n\r\n");
    EXPECT_EQ(readFile(dir.path("sub/b_New.txt")), "1:\tb\r\n\r\n2:\tc\r\n\r\n");
    EXPECT_EQ(readFile(dir.path("z_New.txt")), "1:\tz\r\n\r\n");
    EXPECT_TRUE(contains(r.err, "«missing.txt»: " + reasonText(ENOENT))) << r.err;
    EXPECT_TRUE(contains(r.err, "«folder»: " + reasonText(EISDIR))) << r.err;
    // With several sources each count is preceded by the source's name, while a run on one source
    // prints the count alone.
    EXPECT_TRUE(contains(r.err, "sub/b.txt: Linee analizzate: 2\n")) << r.err;
}

TEST(Cli, LeftOutDestinationFollowsTheWindowsRule)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path("sub"));
    // The last four characters are dropped, then "_New." and the last three are added. "tüt" alone
    // is four bytes, so counting bytes would cut "aü.tüt" in the wrong place. "ab" is shorter than
    // four characters, so nothing remains before "_New." and the whole name follows it.
    const std::vector<std::pair<std::string, std::string>> names = {
        { "notes.txt", "notes_New.txt" },
        { "sub/aü.tüt", "sub/aü_New.tüt" }, // counted in characters, not bytes
        { "ab", "_New.ab" },
    };
    CliCall call;
    call.cwd = dir.path();
    call.args = { "unix" };
    for (const auto &[source, destination] : names) {
        // Each file contains its own name, so a destination written from the wrong source would be
        // noticed.
        dir.write(source, source);
        call.args.push_back(source);
    }
    ASSERT_EQ(runCli(call).status, 0);
    for (const auto &[source, destination] : names)
        EXPECT_EQ(readFile(dir.path(destination)), source + "\r\n") << destination;
}

TEST(Cli, AnEmptyDestinationIsRefusedAndNothingIsWritten)
{
    // The empty value comes as a separate argument and joined to the long option, before and after
    // the source, and with the standard input as source. All must be refused alike, for operations
    // that overwrite and for those that append.
    const std::vector<std::vector<std::string>> calls = {
        { "unix", "a.txt", "-o", "" },
        { "fixlen", "-n", "4", "--output=", "a.txt" },
        { "number", "-o", "", "a.txt" },
        { "replace", "-f", "a", "-r", "b", "-", "-o", "" },
    };
    for (const auto &args : calls) {
        TempDir dir;
        dir.write("a.txt", "line\n");
        CliCall call;
        call.cwd = dir.path();
        call.args = args;
        // Given to each call, though only the one whose source is "-" would read it.
        call.input = "a\n";
        const CliResult r = runCli(call);
        EXPECT_EQ(r.status, 1) << args[0] << ": a refused input";
        EXPECT_EQ(r.err,
            "quendo-cli: Nessun file di destinazione indicato: indicarne il percorso dopo -o.\n")
            << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(entriesIn(dir.path()), 1u) << args[0];
        EXPECT_EQ(readFile(dir.path("a.txt")), "line\n");
    }
}

TEST(Cli, DestinationThatIsTheSourceIsRefused)
{
    // The same file under other spellings, through a symbolic link and through a hard link. The
    // hard link shares no part of its path with the source, so comparing paths, even resolved
    // ones, would not recognise it.
    const std::vector<std::vector<std::string>> spellings = {
        { "-o", "a.txt" }, { "-o", "./a.txt" }, { "-o", "sub/../a.txt" }, { "-o", "link.txt" },
        { "-o", "hard.txt" }, {}, // the proposed a_New.txt, a link to the source
    };
    // One operation that overwrites and one that appends. Overwriting would lose the source, and
    // appending would make it grow while it is being read.
    for (const char *operation : { "unix", "number" }) {
        for (const auto &spelling : spellings) {
            TempDir dir;
            const std::string source = dir.write("a.txt", "line\n");
            std::filesystem::create_directory(dir.path("sub"));
            std::filesystem::create_symlink("a.txt", dir.path("link.txt"));
            // Takes the place of the proposed destination, so that the call without -o also ends
            // up at the source.
            std::filesystem::create_symlink("a.txt", dir.path("a_New.txt"));
            std::filesystem::create_hard_link(source, dir.path("hard.txt"));
            CliCall call;
            call.cwd = dir.path();
            call.args = { operation, "a.txt" };
            call.args.insert(call.args.end(), spelling.begin(), spelling.end());
            CliResult r = runCli(call);
            // The message names the destination as the user gave it, or the proposed name if none
            // was given, and not the file that a link leads to.
            const std::string shown = spelling.empty() ? "a_New.txt" : spelling.back();
            EXPECT_EQ(r.status, 2) << operation << " " << shown;
            EXPECT_TRUE(contains(r.err, "«" + shown + "» è il file di origine stesso")) << r.err;
            EXPECT_EQ(readFile(source), "line\n");
            // The source, the folder, the two symbolic links and the hard link, with nothing added
            // or replaced.
            EXPECT_EQ(entriesIn(dir.path()), 5u);
        }
    }

    TempDir dir;
    const std::string source = dir.write("a.txt", "line\n");
    CliCall call;
    call.args = { "number", source, "-o", "-" };
    // Here no path names the source as destination: only the already open standard output leads to
    // it, so the check has to look at the open file itself.
    call.stdoutFile = source;
    EXPECT_EQ(runCli(call).status, 2) << "the standard output appends to the source";
    EXPECT_EQ(readFile(source), "line\n");
}

TEST(Cli, FullDeviceIsAWriteFailure)
{
    TempDir dir;
    const std::string source = dir.write("a.txt", "line\n");
    // On Linux a write to /dev/full fails with ENOSPC, which gives a full disk without filling
    // one.
    CliResult overwrite = runCli({ "unix", source, "-o", "/dev/full" });
    EXPECT_EQ(overwrite.status, 2);
    EXPECT_TRUE(contains(overwrite.err, "«/dev/full»: " + reasonText(ENOSPC))) << overwrite.err;
    CliResult append = runCli({ "number", source, "-o", "/dev/full" });
    EXPECT_EQ(append.status, 2);
    // An appending operation works line by line and also names the line at which the write failed,
    // which the overwriting one above does not.
    EXPECT_TRUE(contains(append.err, "«/dev/full» alla riga 1: " + reasonText(ENOSPC)))
        << append.err;
    // The standard output has no path to show, so its message says "uscita standard" instead.
    CliCall toStdout;
    toStdout.args = { "fixlen", "-n", "9", source, "-o", "-" };
    toStdout.stdoutFile = "/dev/full";
    CliResult piped = runCli(toStdout);
    EXPECT_EQ(piped.status, 2);
    EXPECT_TRUE(contains(piped.err, "uscita standard: " + reasonText(ENOSPC))) << piped.err;
}

TEST(Cli, ClosedPipeIsAWriteFailureNotASignal)
{
    CliCall call;
    call.args = { "unix", "-", "-o", "-" };
    // Three mebibytes, each byte becoming two, are far more than a pipe holds, so the program
    // cannot finish before it notices that nobody reads.
    call.input = std::string(3 << 20, '\n');
    call.closeStdout = true;
    CliResult r = runCli(call);
    // Status 2 and a message mean that the failed write came back as EPIPE. Had the signal ended
    // the program, stderr would hold no reason.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, reasonText(EPIPE))) << r.err;
}

// The shell's tools end by SIGPIPE, quietly, when the reader of their output goes away (head,
// a pager closed early): the program does too, whichever way its output is the stream, once the
// reader has taken some of it. A reader gone before the first byte is a failed write (above).
TEST(Cli, AReaderOfTheStandardOutputThatGoesAwayEndsItQuietlyBySigpipe)
{
    TempDir dir;
    // Much larger than a pipe's buffer, so the program is still writing when the reader closes its
    // end. With a small file it could finish first and succeed.
    dir.write("a.txt", std::string(3 << 20, '\n'));
    // One long line ended by a CR, so the reader leaves while replace is still inside its first
    // line.
    dir.write("b.txt", std::string(3 << 20, 'b') + "\r");
    struct Case
    {
        std::vector<std::string> args;
        bool fromStdin;
        // At least one byte, because a reader gone before the first byte is treated as a write
        // failure and not as a quiet end.
        std::size_t readBeforeClosing;
    };
    // Covers both kinds of source, operations that overwrite and append, and the standard output
    // given as "-" and by its path /dev/stdout. The 70000 bytes are more than the 65536 that a
    // Linux pipe holds by default, so the program has had to go on writing after filling it once.
    const Case cases[] = {
        { { "unix", "-", "-o", "-" }, true, 1 },
        { { "number", "-", "-o", "-" }, true, 100 },
        { { "fixlen", "-n", "4", "a.txt", "-o", "-" }, false, 70000 },
        { { "replace", "-f", "b", "-r", "c", "b.txt", "-o", "/dev/stdout" }, false, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        CliCall call;
        call.cwd = dir.path();
        call.args = c.args;
        if (c.fromStdin)
            call.input = readFile(dir.path("a.txt"));
        call.stdoutReadBeforeClosing = c.readBeforeClosing;
        const CliResult r = runCli(call);
        // The shell's way of reporting an end by signal: 128 + 13 = 141.
        EXPECT_EQ(r.status, 128 + SIGPIPE);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(readFile(dir.path("a.txt")), std::string(3 << 20, '\n'));
    EXPECT_EQ(entriesIn(dir.path()), 2u) << "no destination file was made";
}

TEST(Cli, InAShellPipelineThatEndsEarlyItsStatusIsTheShells141)
{
    TempDir dir;
    dir.write("f.txt", std::string(3 << 20, '\n'));
    // The shell that popen starts may lack PIPESTATUS, so the pipeline runs in bash. The program's
    // path is passed as $0, which avoids quoting it inside the inner command. PIPESTATUS[0] is the
    // status of quendo-cli, where $? would give that of head. The folder's path stands in single
    // quotes and must not contain one.
    const std::string line = "cd '" + dir.path()
        + "' && bash -c '\"$0\" unix - -o - < f.txt 2>err.txt "
        + "| head -1 >/dev/null; echo \"${PIPESTATUS[0]}\"' '" + QUENDO_CLI_PATH + "'";
    FILE *shell = ::popen(line.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char status[16] = {};
    // Reads up to the end of the output. One byte of the array is left unused, and only the n
    // bytes received are compared.
    const std::size_t n = std::fread(status, 1, sizeof status - 1, shell);
    ::pclose(shell);
    EXPECT_EQ(std::string(status, n), "141\n");
    EXPECT_EQ(readFile(dir.path("err.txt")), "");
}

TEST(Cli, FailedAppendKeepsTheWholeRecordsBeforeIt)
{
    const std::string earlier = "earlier\r\n";
    const rlim_t limit = 1000;
    std::string shortLines, numbered;
    int fitting = 0;
    for (int i = 1; i <= 500; ++i) {
        shortLines += "line\r\n";
        const std::string record = std::to_string(i) + ":\tline\r\n\r\n";
        if (earlier.size() + numbered.size() + record.size() <= limit) {
            numbered += record;
            ++fitting;
        }
    }
    struct Failure
    {
        std::string source;
        rlim_t limit;
        std::string kept; // after earlier
        int failingLine;
    };
    const std::vector<Failure> failures = {
        { shortLines, limit, numbered, fitting + 1 },
        // The long line has reached the file in several writes before the failure.
        { "a\r" + std::string(3u << 20, 'b'), 2u << 20, "1:\ta\r\n\r\n", 2 },
    };
    for (const Failure &f : failures) {
        TempDir dir;
        dir.write("a.txt", f.source);
        dir.write("a_New.txt", earlier);
        CliCall call;
        call.cwd = dir.path();
        call.args = { "number", "a.txt" };
        // Writing beyond this size fails with EFBIG, so the failure comes at a chosen byte without
        // a full disk.
        call.fileSizeLimit = f.limit;
        CliResult r = runCli(call);

        EXPECT_EQ(r.status, 2);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both contents on a mismatch,
        // and they can be megabytes long.
        EXPECT_TRUE(readFile(dir.path("a_New.txt")) == earlier + f.kept);
        EXPECT_TRUE(contains(r.err,
            "«a_New.txt» alla riga " + std::to_string(f.failingLine) + ": " + reasonText(EFBIG)))
            << r.err;
        // A count of lines would suggest a completed run, so none is printed after a failure.
        EXPECT_FALSE(contains(r.err, "Linee analizzate"));
    }
}

TEST(Cli, FailedOverwriteLeavesTheDestinationAsItWas)
{
    // With --truncate number replaces the file instead of adding to it, so it has to give the same
    // guarantee as unix: the old contents stay until the new ones are complete.
    for (std::vector<std::string> args :
        { std::vector<std::string> { "unix", "a.txt" }, { "number", "--truncate", "a.txt" } }) {
        TempDir dir;
        dir.write("a.txt", std::string(5000, 'x'));
        dir.write("a_New.txt", "earlier\r\n");
        CliCall call;
        call.cwd = dir.path();
        call.args = args;
        // The 5000 bytes of the source cannot fit in 1000, so the write fails partway through the
        // new contents.
        call.fileSizeLimit = 1000;
        CliResult r = runCli(call);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(readFile(dir.path("a_New.txt")), "earlier\r\n");
        EXPECT_TRUE(contains(r.err, "non è stato modificato")) << r.err;
        EXPECT_EQ(entriesIn(dir.path()), 2u) << "the temporary file is removed";
    }
}

TEST(Cli, MemoryDoesNotGrowWithTheLongestLine)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer's shadow memory";
    TempDir dir;
    const std::size_t size = 40u << 20;
    dir.write("a.txt", std::string(size, 'a'));
    // The expected sizes follow from the source of letters a. unix and replace add one CR LF, as
    // "ab" never occurs, and number adds "1:", a tab and two CR LF, 3 + 4 = 7 bytes.
    const std::vector<std::pair<std::vector<std::string>, std::size_t>> runs = {
        { { "unix", "a.txt" }, size + 2 },
        { { "replace", "-f", "ab", "-r", "x", "a.txt", "-q" }, size + 2 },
        { { "number", "--truncate", "a.txt", "-q" }, size + 7 },
    };
    for (const auto &[args, expectedSize] : runs) {
        CliCall call;
        call.cwd = dir.path();
        call.args = args;
        // The line has 40 MiB and the process may use 24, so an operation that held the whole line
        // in memory would fail.
        call.memoryLimit = 24u << 20; // well below the line's size
        CliResult r = runCli(call);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(std::filesystem::file_size(dir.path("a_New.txt")), expectedSize) << args[0];
        // The replace run appends, so the output of unix left in place would be added to its size.
        std::filesystem::remove(dir.path("a_New.txt"));
    }
}

TEST(Cli, ProgressOnlyOnATerminal)
{
    TempDir dir;
    // Large enough for the progress to be drawn before the work is finished.
    const std::string source = dir.write("a.txt", std::string(9u << 20, 'a'));
    CliCall call;
    call.args = { "unix", source, "-o", dir.path("out.txt") };
    EXPECT_EQ(runCli(call).err, "");
    // The same call is repeated with only stderr changed, so the bar can come from nothing but the
    // terminal.
    call.stderrTerminal = true;
    CliResult shown = runCli(call);
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(contains(shown.err, "%")) << shown.err;
    // A CR goes back to the start of the line and the escape sequence erases the rest, so the next
    // output starts on an empty line.
    EXPECT_TRUE(contains(shown.err, "\r\033[K")) << "the bar is cleared at the end";
}

// Under -q a terminal gets what a file would: the errors and nothing else, no bar of one file
// or of a batch, no summary, no count of lines.
TEST(Cli, QuietLeavesOnlyTheErrorsOnATerminal)
{
    TempDir dir;
    dir.write("a.txt", std::string(9u << 20, 'a'));
    dir.write("b.txt", "beta\n");
    // Each call would print something without -q: a bar for the large file, the batch's progress,
    // or the count of lines. The last two have a missing source, whose error must remain. In "-qj"
    // the value of -j is the next argument.
    const std::vector<std::string> calls[] = {
        { "unix", "-q", "a.txt" },
        { "number", "-q", "a.txt" },
        { "unix", "-q", "-j", "2", "a.txt", "b.txt" },
        { "replace", "-q", "-f", "a", "-r", "b", "a.txt", "b.txt" },
        { "unix", "-q", "a.txt", "mancante.txt", "b.txt" },
        { "unix", "-qj", "1", "mancante.txt" },
    };
    for (const auto &args : calls) {
        SCOPED_TRACE(::testing::PrintToString(args));
        CliCall call;
        call.cwd = dir.path();
        call.args = args;
        // Both runs use the same folder. number and replace append to their destinations the
        // second time, which changes nothing on stderr.
        const CliResult toFile = runCli(call);
        call.stderrTerminal = true;
        CliResult onTerminal = runCli(call);
        EXPECT_EQ(onTerminal.status, toFile.status);
        // The terminal shows each line end as CR LF.
        for (std::size_t at; (at = onTerminal.err.find("\r\n")) != std::string::npos;)
            onTerminal.err.erase(at, 1);
        EXPECT_EQ(onTerminal.err, toFile.err);
        // A CR or an escape character would be the trace of a progress bar.
        EXPECT_EQ(toFile.err.find_first_of("\r\033"), std::string::npos) << toFile.err;
        // Silence and success go together: a failed call must leave a message even under -q, and a
        // successful one must leave none.
        EXPECT_EQ(toFile.err.empty(), toFile.status == 0) << toFile.err;
    }
}

} // namespace
