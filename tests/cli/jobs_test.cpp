// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Many sources at once (-j): what the user reads, the exit status and every destination are
// those of one job after another; on a terminal a bar and a summary, nowhere else.
#include "bound_file.h"
#include "run_cli.h"
#include "temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <utility>

using namespace quendo::testing;

namespace {

// A folder of sources of many sizes, so that jobs end in another order than they start: CR LF
// lines, LF only, UTF-8, a UTF-32 source (refused), a missing one, a folder, and a source
// whose destination is another source of the call.
std::vector<std::string> writeSources(const TempDir &dir)
{
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        std::string text;
        const int lines = (i % 5 == 0) ? 40000 : 1 + i * 7;
        for (int l = 0; l < lines; ++l)
            text += "riga " + std::to_string(l) + (i % 3 ? " alfa\r\n" : " Alfa\n");
        const std::string name = "s" + std::to_string(i) + ".txt";
        dir.write(name, text);
        names.push_back(name);
    }
    dir.write("utf8.txt", "Citt\xc3\xa0 alfa\r\n");
    dir.write("wide.txt",
        std::string("\xff\xfe\0\0"
                    "a\0\0\0\r\0\0\0\n\0\0\0",
            16));
    dir.write("x.txt", "x\r\n");
    dir.write("x_New.txt", "sorgente anche lei\r\n");
    std::filesystem::create_directory(dir.path("cartella.txt"));
    names.insert(names.begin() + 3, "mancante.txt");
    names.insert(names.begin() + 9, "cartella.txt");
    names.insert(names.begin() + 12, "wide.txt");
    names.insert(names.begin() + 15, "utf8.txt");
    names.insert(names.begin() + 17, "x.txt");
    names.push_back("x_New.txt");
    return names;
}

std::map<std::string, std::string> filesIn(const std::string &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()]
            = entry.is_regular_file() ? readFile(entry.path().string()) : "(cartella)";
    return files;
}

struct Batch
{
    CliResult result;
    std::map<std::string, std::string> files;
};

Batch runIn(const std::vector<std::string> &operation, const std::vector<std::string> &jobs)
{
    TempDir dir;
    CliCall call;
    call.cwd = dir.path();
    call.args = operation;
    call.args.insert(call.args.end(), jobs.begin(), jobs.end());
    const std::vector<std::string> sources = writeSources(dir);
    call.args.insert(call.args.end(), sources.begin(), sources.end());
    Batch b { runCli(call), {} };
    b.files = filesIn(dir.path());
    return b;
}

TEST(Jobs, ABatchGivesWhatOneJobAfterAnotherGives)
{
    const std::vector<std::vector<std::string>> operations = {
        { "unix" },
        { "number" },
        { "replace", "-f", "alfa", "-r", "beta" },
        { "fixlen", "-n", "7" },
        { "ascii", "-t", "a" },
    };
    for (const auto &operation : operations) {
        SCOPED_TRACE(operation.front());
        const Batch one = runIn(operation, { "-j", "1" });
        EXPECT_EQ(one.result.status, 2) << one.result.err;
        EXPECT_NE(one.result.err.find("«mancante.txt»"), std::string::npos) << one.result.err;
        EXPECT_NE(one.result.err.find("«x_New.txt»"), std::string::npos) << one.result.err;
        // The 24 sources and their destinations; utf8.txt and its own; wide.txt alone; x.txt,
        // x_New.txt (refused as x.txt's destination) and x_New_New.txt; the folder.
        EXPECT_EQ(one.files.size(), 2u * 24 + 2 + 1 + 3 + 1);
        EXPECT_EQ(one.files.at("x_New.txt"), "sorgente anche lei\r\n");
        for (const std::vector<std::string> &jobs :
            { std::vector<std::string> { "-j", "4" }, { "--jobs=16" }, {} }) {
            SCOPED_TRACE(jobs.empty() ? "one per processor" : jobs.back());
            const Batch many = runIn(operation, jobs);
            EXPECT_EQ(many.result.status, one.result.status);
            EXPECT_EQ(many.result.err, one.result.err);
            EXPECT_EQ(many.result.out, one.result.out);
            EXPECT_EQ(many.files, one.files);
        }
    }
}

TEST(Jobs, SourcesWithOneDestinationAreWorkedOnInTurn)
{
    // Large enough to be appended in several writes, which jobs at once would interleave.
    std::string text;
    for (int l = 0; l < 200000; ++l)
        text += "riga " + std::to_string(l) + "\r\n";
    TempDir dir;
    dir.write("a.txt", text);
    std::filesystem::create_directory(dir.path("sub"));
    CliCall call;
    call.cwd = dir.path();
    call.args = { "number", "-j", "8", "a.txt", "./a.txt", "sub/../a.txt", "a.txt" };
    const CliResult r = runCli(call);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string numbered;
    for (int l = 0; l < 200000; ++l)
        numbered += std::to_string(l + 1) + ":\triga " + std::to_string(l) + "\r\n\r\n";
    const std::string written = readFile(dir.path("a_New.txt"));
    EXPECT_TRUE(written == numbered + numbered + numbered + numbered)
        << "four whole runs, one after another";
    EXPECT_EQ(r.err,
        "a.txt: Linee analizzate: 200000\n./a.txt: Linee analizzate: 200000\n"
        "sub/../a.txt: Linee analizzate: 200000\na.txt: Linee analizzate: 200000\n");
}

TEST(Jobs, OnATerminalABarAndASummary)
{
    TempDir dir;
    dir.write("a.txt", std::string(1500, 'a'));
    dir.write("b.txt", std::string(500, 'b'));
    CliCall call;
    call.cwd = dir.path();
    call.args = { "unix", "-j", "2", "a.txt", "mancante.txt", "b.txt" };
    call.stderrTerminal = true;
    const CliResult r = runCli(call);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("\r\033[Kquendo-cli: 0 di 3 file, 0 byte di 2,0 kB", 0), 0u) << r.err;
    const std::string summary = "quendo-cli: file fatti: 2, rifiutati: 0, non riusciti: 1.\r\n";
    ASSERT_GE(r.err.size(), summary.size());
    EXPECT_EQ(r.err.substr(r.err.size() - summary.size()), summary) << r.err;
    EXPECT_NE(r.err.find("\r\033[Kquendo-cli: Impossibile aprire"), std::string::npos)
        << "the bar is cleared before a message: " << r.err;

    call.args.insert(call.args.begin() + 1, "-q");
    const CliResult quiet = runCli(call);
    EXPECT_EQ(quiet.err.find("file fatti"), std::string::npos) << quiet.err;

    call.stderrTerminal = false;
    const CliResult piped = runCli(call);
    EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.find("file fatti"), std::string::npos) << piped.err;
    EXPECT_NE(piped.err.find("«mancante.txt»"), std::string::npos) << piped.err;
}

// A file whose new content cannot take its place is counted as failed, not done, whether it is
// put in place at the end with the others or on its own while later sources are worked on.
TEST(Jobs, TheSummaryCountsAFileThatCouldNotTakeItsPlaceAsFailed)
{
    TempDir dir;
    dir.write("a.txt", "alfa\n");
    dir.write("b.txt", "beta\n");
    dir.write("c.txt", "gamma\n");
    dir.write("wide.txt",
        std::string("\xff\xfe\0\0"
                    "a\0\0\0\n\0\0\0",
            12));
    const std::string earlier = dir.write("b_New.txt", "prima\r\n");
    const std::string bound = dir.write("montato.txt", "prima\r\n");
    const BoundFile mount(bound, earlier);
    if (!mount.mounted())
        GTEST_SKIP() << mount.why();
    const std::string summary = "quendo-cli: file fatti: 2, rifiutati: 1, non riusciti: 2.\r\n";
    const struct
    {
        const char *jobs;
        rlim_t openFiles; // few: each file is put in place alone, once the next one is done
    } cases[] = { { "1", RLIM_INFINITY }, { "4", RLIM_INFINITY }, { "1", 100 }, { "4", 100 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("-j ") + c.jobs + ", open files " + std::to_string(c.openFiles));
        CliCall call;
        call.cwd = dir.path();
        call.args = { "unix", "-j", c.jobs, "a.txt", "b.txt", "mancante.txt", "wide.txt", "c.txt" };
        call.stderrTerminal = true;
        call.openFilesLimit = c.openFiles;
        const CliResult r = runCli(call);
        EXPECT_EQ(r.status, 2);
        ASSERT_GE(r.err.size(), summary.size());
        EXPECT_EQ(r.err.substr(r.err.size() - summary.size()), summary) << r.err;
        EXPECT_NE(r.err.find("«b_New.txt»: il file è in uso dal sistema"), std::string::npos)
            << r.err;
        EXPECT_EQ(readFile(earlier), "prima\r\n");
        EXPECT_EQ(readFile(dir.path("c_New.txt")), "gamma\r\n\r\n");
    }
}

// What a terminal shows once the bar has gone: the messages and the summary.
std::string withoutBar(const std::string &err)
{
    static const std::regex bar("\r\033\\[K(quendo-cli: [0-9]+ di [0-9]+ file, [^\r\n]*)?");
    return std::regex_replace(err, bar, "");
}

// Sources whose destinations meet are taken in turn. An appended destination gathers each one's
// records; a replaced one would lose the earlier result, so the later source is refused with a
// message of its own, counted as refused, with the exit status of a refused destination.
TEST(Jobs, ALaterSourceDoesNotReplaceWhatAnEarlierOneWrote)
{
    const std::string written = "quendo-cli: Il file di origine «%s» non è stato elaborato: il "
                                "suo file di destinazione «%d» contiene già il risultato di «%e», "
                                "elaborato in questa stessa chiamata, che sarebbe sostituito: "
                                "indicare un altro file di destinazione con -o.\r\n";
    auto refusal = [&](const std::string &source, const std::string &destination,
                       const std::string &earlier) {
        std::string line = written;
        line.replace(line.find("%s"), 2, source);
        line.replace(line.find("%d"), 2, destination);
        line.replace(line.find("%e"), 2, earlier);
        return line;
    };
    auto summary = [](int done, int refused, int failed) {
        return "quendo-cli: file fatti: " + std::to_string(done) + ", rifiutati: "
            + std::to_string(refused) + ", non riusciti: " + std::to_string(failed) + ".\r\n";
    };
    struct Case
    {
        const char *what;
        std::vector<std::string> args; // the operation and its sources
        int status;
        std::string err; // on a terminal
        std::map<std::string, std::string> files; // the folder afterwards
    };
    const std::string a = "alfa\n", b = "beta\n", c = "gamma\n";
    const Case cases[] = {
        { "three names, one destination", { "unix", "a.md", "b.md", "c.md" }, 2,
            refusal("b.md", "_New..md", "a.md") + refusal("c.md", "_New..md", "a.md")
                + summary(1, 2, 0),
            { { "a.md", a }, { "b.md", b }, { "c.md", c }, { "_New..md", "alfa\r\n\r\n" } } },
        { "one destination by the rule", { "fixlen", "-n", "3", "ab.txt", "ab-txt" }, 2,
            refusal("ab-txt", "ab_New.txt", "ab.txt") + summary(1, 1, 0),
            { { "ab.txt", a }, { "ab-txt", b }, { "ab_New.txt", "\r\nal\r\nfa\r\n \r\n" } } },
        { "truncating lines", { "number", "--truncate", "a.md", "b.md" }, 2,
            "a.md: Linee analizzate: 1\r\n" + refusal("b.md", "_New..md", "a.md")
                + summary(1, 1, 0),
            { { "a.md", a }, { "b.md", b }, { "_New..md", "1:\talfa\n\r\n\r\n" } } },
        { "appending lines", { "number", "a.md", "b.md", "c.md" }, 0,
            "a.md: Linee analizzate: 1\r\nb.md: Linee analizzate: 1\r\nc.md: Linee analizzate: "
            "1\r\n"
                + summary(3, 0, 0),
            { { "a.md", a }, { "b.md", b }, { "c.md", c },
                { "_New..md", "1:\talfa\n\r\n\r\n1:\tbeta\n\r\n\r\n1:\tgamma\n\r\n\r\n" } } },
        { "an earlier source that wrote nothing", { "unix", "mancante.md", "b.md", "c.md" }, 2,
            "quendo-cli: Impossibile aprire il file di origine «mancante.md»: il file o la "
            "cartella non esiste.\r\n"
                + refusal("c.md", "_New..md", "b.md") + summary(1, 1, 1),
            { { "b.md", b }, { "c.md", c }, { "_New..md", "beta\r\n\r\n" } } },
        { "a destination that is another source", { "unix", "ab.txt", "ab_New.txt" }, 2,
            "quendo-cli: Il file di destinazione «ab_New.txt» è anche uno dei file di origine: "
            "indicare un altro file di destinazione con -o.\r\n"
                + summary(1, 1, 0),
            { { "ab.txt", a }, { "ab_New.txt", c }, { "ab_New_New.txt", "gamma\r\n\r\n" } } },
    };
    for (const Case &k : cases) {
        for (const char *jobs : { "1", "4" }) {
            SCOPED_TRACE(std::string(k.what) + ", -j " + jobs);
            TempDir dir;
            for (const auto &[name, bytes] : { std::pair { "a.md", a }, { "b.md", b },
                     { "c.md", c }, { "ab.txt", a }, { "ab-txt", b }, { "ab_New.txt", c } })
                if (k.files.contains(name))
                    dir.write(name, bytes);
            CliCall call;
            call.cwd = dir.path();
            call.args = k.args;
            call.args.insert(call.args.begin() + 1, { "-j", jobs });
            call.stderrTerminal = true;
            const CliResult r = runCli(call);
            EXPECT_EQ(r.status, k.status);
            EXPECT_EQ(withoutBar(r.err), k.err) << r.err;
            EXPECT_EQ(filesIn(dir.path()), k.files);
        }
    }
}

// One destination that does not exist yet, reached through two ways into its folder (a folder
// bound over another): the sources are taken in turn, as for one path, and the later replacing
// one is refused.
TEST(Jobs, ADestinationNotMadeYetIsKnownByItsFolderAndName)
{
    std::string text;
    for (int l = 0; l < 200000; ++l)
        text += "riga " + std::to_string(l) + "\r\n";
    TempDir dir;
    std::filesystem::create_directory(dir.path("d1"));
    std::filesystem::create_directory(dir.path("d2"));
    dir.write("d1/a.txt", text);
    const BoundFile mount(dir.path("d1"), dir.path("d2"));
    if (!mount.mounted())
        GTEST_SKIP() << mount.why();

    CliCall call;
    call.cwd = dir.path();
    call.args = { "number", "-j", "8", "d1/a.txt", "d2/a.txt" };
    const CliResult appended = runCli(call);
    EXPECT_EQ(appended.status, 0) << appended.err;
    std::string numbered;
    for (int l = 0; l < 200000; ++l)
        numbered += std::to_string(l + 1) + ":\triga " + std::to_string(l) + "\r\n\r\n";
    EXPECT_TRUE(readFile(dir.path("d1/a_New.txt")) == numbered + numbered)
        << "two whole runs, one after another";

    std::filesystem::remove(dir.path("d1/a_New.txt"));
    call.args = { "unix", "-j", "8", "d1/a.txt", "d2/a.txt" };
    const CliResult replaced = runCli(call);
    EXPECT_EQ(replaced.status, 2);
    EXPECT_EQ(replaced.err,
        "quendo-cli: Il file di origine «d2/a.txt» non è stato elaborato: il suo file di "
        "destinazione «d2/a_New.txt» contiene già il risultato di «d1/a.txt», elaborato in questa "
        "stessa chiamata, che sarebbe sostituito: indicare un altro file di destinazione con "
        "-o.\n");
    std::string once; // Unix >> Windows turns CR LF into CR CR LF
    for (const char c : text)
        once += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(readFile(dir.path("d1/a_New.txt")) == once + "\r\n") << "d1/a.txt's run";
}

} // namespace
