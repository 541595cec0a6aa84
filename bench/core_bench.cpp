// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Times each operation's core on a source file, reading it through the source channel and
// writing the destination in large blocks, beside `cat SOURCE > DEST` on the same bytes; with
// a UTF-8 and a code-page source, also the views' byte functions on them in memory, the code
// they replaced beside them, and the decision on their encoding.
// core_bench CRLF_SOURCE LF_SOURCE SEMI_SOURCE OUT_FOLDER [UTF8_SOURCE CODEPAGE_SOURCE]
#include "operations/find_replace.h"
#include "operations/fixed_length.h"
#include "operations/line_numbering.h"
#include "operations/terminator_to_line_end.h"
#include "operations/unix_to_windows.h"
#include "platform/qt/shown_bytes.h"
#include "textfiles/append_writer.h"
#include "textfiles/codepage.h"
#include "textfiles/encoding.h"
#include "textfiles/overwrite_writer.h"
#include "textfiles/record.h"
#include "textfiles/source_channel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace quendo;

namespace {

constexpr std::size_t kBlock = 1 << 20;

double seconds(const std::function<void()> &work, int repeats = 5)
{
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Byte-wise cores: the whole source through feed, written in blocks.
template<class Core>
void byteWise(const std::string &src, const std::string &dst, Core core, bool finish = false)
{
    SourceChannel in;
    OverwriteWriter out;
    if (!in.open(src) || !out.open(dst))
        std::exit(2);
    std::string buffer;
    for (auto chunk = in.buffered(); !chunk.empty(); chunk = in.buffered()) {
        core.feed(chunk, buffer);
        in.consume(chunk.size());
        if (buffer.size() >= kBlock) {
            out.write(buffer);
            buffer.clear();
        }
    }
    if constexpr (requires { core.finish(buffer); })
        if (finish)
            core.finish(buffer);
    buffer += kRecordEnd;
    if (!out.write(buffer) || !out.commit())
        std::exit(2);
}

// Line-wise cores: each line through perLine, appended in blocks.
void lineWise(const std::string &src, const std::string &dst,
    const std::function<void(const std::string &, std::string &)> &perLine)
{
    std::remove(dst.c_str());
    SourceChannel in;
    if (!in.open(src))
        std::exit(2);
    std::string line, block;
    std::vector<std::size_t> ends;
    std::size_t written = 0;
    FileError error;
    while (!in.atEnd()) {
        in.readLine(line);
        perLine(line, block);
        block += kRecordEnd;
        ends.push_back(block.size());
        if (block.size() >= kBlock) {
            if (!appendRecords(dst, block, ends, written, error))
                std::exit(2);
            block.clear();
            ends.clear();
        }
    }
    if (!appendRecords(dst, block, ends, written, error))
        std::exit(2);
}

// Line-wise cores that take whole lines at once: each buffered part's whole lines through
// wholeLines, the line that ends the source through lastLine, appended in blocks.
template<class WholeLines, class LastLine>
void wholeLines(
    const std::string &src, const std::string &dst, WholeLines &&whole, LastLine &&lastLine)
{
    std::remove(dst.c_str());
    SourceChannel in;
    if (!in.open(src))
        std::exit(2);
    std::string block, pending;
    std::vector<std::size_t> ends;
    std::size_t written = 0;
    FileError error;
    bool lineFeedOwed = false;
    for (auto chunk = in.buffered(); !chunk.empty(); chunk = in.buffered()) {
        in.consume(chunk.size());
        if (lineFeedOwed && chunk[0] == '\n')
            chunk.remove_prefix(1);
        lineFeedOwed = false;
        // What ended no line in the last part goes first, with this part's first line end.
        if (!pending.empty()) {
            const std::size_t cr = chunk.find('\r');
            const std::size_t upTo = cr == std::string_view::npos ? chunk.size() : cr + 1;
            pending.append(chunk.substr(0, upTo));
            chunk.remove_prefix(upTo);
            if (cr == std::string_view::npos)
                continue;
            if (!chunk.empty() && chunk[0] == '\n')
                chunk.remove_prefix(1);
            else if (chunk.empty())
                lineFeedOwed = true;
            whole(std::string_view(pending), block, ends);
            pending.clear();
        }
        const std::size_t taken = whole(chunk, block, ends);
        if (taken > 0 && taken == chunk.size() && chunk[taken - 1] == '\r')
            lineFeedOwed = true;
        pending.assign(chunk.substr(taken));
        if (block.size() >= kBlock) {
            if (!appendRecords(dst, block, ends, written, error))
                std::exit(2);
            block.clear();
            ends.clear();
        }
    }
    if (!pending.empty()) {
        lastLine(pending, block);
        block += kRecordEnd;
        ends.push_back(block.size());
    }
    if (!appendRecords(dst, block, ends, written, error))
        std::exit(2);
}

std::string wholeFile(const std::string &path)
{
    std::string bytes;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        char block[1 << 16];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
            bytes.append(block, n);
        std::fclose(f);
    }
    return bytes;
}

// The views' byte functions on texts in memory, as the views take them: the room for a whole
// text at once, the display breaks and the decoding a slice of 1 MiB at a time.
void viewFunctions(const std::string &utf8Path, const std::string &codePagePath)
{
    const std::string utf8 = wholeFile(utf8Path), codePage = wholeFile(codePagePath);
    if (utf8.empty() || codePage.empty())
        std::exit(2);
    constexpr std::size_t kLongest = 5000;
    const auto slices = [](const std::string &text, const auto &each) {
        for (std::size_t at = 0; at < text.size(); at += kBlock)
            each(std::string_view(text).substr(at, kBlock));
    };
    std::size_t sink = 0; // what each pass gives, so that none is left out
    const auto growth = [&](auto bound) { return [&, bound] { sink += bound(codePage); }; };
    const auto breaks = [&](auto breakRuns) {
        return [&, breakRuns] {
            std::size_t run = 0;
            std::string shown;
            std::vector<std::size_t> at;
            slices(utf8, [&](std::string_view slice) {
                sink += breakRuns(slice, kLongest, run, shown, at).size();
            });
        };
    };
    const auto decoding = [&](auto decode) {
        return [&, decode] {
            slices(codePage, [&](std::string_view slice) { sink += decode(slice).size(); });
        };
    };
    struct Row
    {
        const char *name;
        std::function<void()> before, now;
    };
    const Row rows[] = {
        { "spazio per la vista (Windows-1252, tutto il testo)",
            growth([](std::string_view b) { return codePageGrowthBoundWords(b); }),
            growth([](std::string_view b) { return codePageGrowthBound(b); }) },
        { "interruzioni di visualizzazione (UTF-8, a fette di 1 MiB)", breaks(breakLongRunsPlain),
            breaks(breakLongRuns) },
        { "da Windows-1252 a UTF-8 (a fette di 1 MiB)", decoding(cp1252ToUtf8Plain),
            decoding(cp1252ToUtf8) },
    };
    std::printf(
        "\n| funzione della vista | prima (s) | ora (s) | × prima |\n| --- | --- | --- | --- |\n");
    for (const Row &row : rows) {
        const std::size_t start = sink;
        const double before = seconds(row.before);
        const std::size_t beforeGave = sink - start;
        const double now = seconds(row.now);
        const char *same = sink - start - beforeGave == beforeGave ? "" : " (risultati DIVERSI)";
        std::printf("| %s%s | %.4f | %.4f | %.2f |\n", row.name, same, before, now, now / before);
    }
}

// The decision on a source's encoding, on the UTF-8 and the code-page sources in memory: the
// look at its first kilobyte for UTF-16 and UTF-32, then the judge of UTF-8 over all of it.
void encodingDecision(const std::string &utf8Path, const std::string &codePagePath)
{
    std::printf("\n| decisione della codifica | primo KiB (ns) | tutto il testo (s) |\n"
                "| --- | --- | --- |\n");
    std::size_t sink = 0;
    for (const auto &[name, path] :
        { std::pair { "UTF-8", utf8Path }, { "Windows-1252", codePagePath } }) {
        const std::string text = wholeFile(path);
        constexpr int kLooks = 100000;
        const double look = seconds([&] {
            for (int i = 0; i < kLooks; ++i)
                sink += wideSourceOf(std::string_view(text).substr(0, kWideSample)).has_value();
        });
        const double judged = seconds([&] {
            EncodingJudge judge;
            judge.feed(text);
            sink += judge.decision() == Encoding::Utf8;
        });
        std::printf("| %s | %.1f | %.4f |\n", name, look * 1e9 / kLooks, judged);
    }
    if (sink == std::size_t(-1))
        std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr, "uso: %s CRLF LF SEMI CARTELLA [UTF8 WINDOWS1252]\n", argv[0]);
        return 1;
    }
    const std::string crlf = argv[1], lf = argv[2], semi = argv[3], dir = argv[4];
    const std::string dst = dir + "/core_out.txt";
    auto cat = [&](const std::string &src) {
        // The shell's own copy is what the table compares with.
        return seconds([&] {
            std::system(("cat '" + src + "' > '" + dst + "'").c_str()); // NOLINT(cert-env33-c)
        });
    };
    struct Row
    {
        const char *name;
        std::string source;
        std::function<void()> work;
    };
    const Row rows[] = {
        { "Unix >> Windows", lf, [&] { byteWise(lf, dst, UnixToWindowsCore {}); } },
        { "Codice ASCII (;)", semi, [&] { byteWise(semi, dst, TerminatorToLineEndCore(';')); } },
        { "Lunghezza fissa (10)", crlf, [&] { byteWise(crlf, dst, FixedLengthCore(10), true); } },
        { "Trova e sostituisci", crlf,
            [&] {
                FindReplaceCore core("alpha", "ALFA");
                lineWise(crlf, dst, [&](const std::string &line, std::string &out) {
                    core.feedLine(line, out);
                    core.endLine(out);
                });
            } },
        { "Numeri di riga", crlf,
            [&] {
                LineNumberingCore core;
                lineWise(crlf, dst, [&](const std::string &line, std::string &out) {
                    core.beginLine(out);
                    out += line;
                    core.endLine(out);
                });
            } },
        { "Trova e sostituisci, righe intere", crlf,
            [&] {
                FindReplaceCore core("alpha", "ALFA");
                wholeLines(
                    crlf, dst,
                    [&](std::string_view text, std::string &out, std::vector<std::size_t> &ends) {
                        return core.wholeLines(text, out, ends);
                    },
                    [&](std::string_view line, std::string &out) { core.wholeLine(line, out); });
            } },
        { "Numeri di riga, righe intere", crlf,
            [&] {
                LineNumberingCore core;
                wholeLines(
                    crlf, dst,
                    [&](std::string_view text, std::string &out, std::vector<std::size_t> &ends) {
                        return core.wholeLines(text, out, ends);
                    },
                    [&](std::string_view line, std::string &out) { core.wholeLine(line, out); });
            } },
    };
    std::printf("| operazione | core (s) | cat (s) | rapporto |\n| --- | --- | --- | --- |\n");
    for (const auto &row : rows) {
        double core = seconds(row.work);
        double floor = cat(row.source);
        std::printf("| %s | %.3f | %.3f | %.2f |\n", row.name, core, floor, core / floor);
    }
    std::remove(dst.c_str());
    if (argc == 7) {
        viewFunctions(argv[5], argv[6]);
        encodingDecision(argv[5], argv[6]);
    }
    return 0;
}
