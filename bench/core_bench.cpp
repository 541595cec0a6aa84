// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Times each operation's core on a source file, reading it through the source channel and
// writing the destination in large blocks, beside `cat SOURCE > DEST` on the same bytes.
// core_bench CRLF_SOURCE LF_SOURCE SEMI_SOURCE OUT_FOLDER
#include "operations/find_replace.h"
#include "operations/fixed_length.h"
#include "operations/line_numbering.h"
#include "operations/terminator_to_line_end.h"
#include "operations/unix_to_windows.h"
#include "textfiles/append_writer.h"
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "uso: %s CRLF LF SEMI CARTELLA\n", argv[0]);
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
    return 0;
}
