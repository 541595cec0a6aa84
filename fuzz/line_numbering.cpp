// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Numbered lines: each output line is its number 1..n in order, ':', TAB, the line, CR LF.
#include "operations/line_numbering.h"
#include "fuzz_support.h"

using namespace quendo;
using namespace quendo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string_view> lines = reference::linesOf(input);

    LineNumberingCore core;
    std::string out, expected;
    for (const std::string_view line : lines) {
        core.beginLine(out);
        out.append(line);
        core.endLine(out);
        expected += reference::numberedLine(core.lines(), line);
    }
    expect(core.lines() == std::int64_t(lines.size()), "lines() is not the lines begun");
    expectEqual("numbered lines", expected, out);

    // Lines hold no CR, so each numbered line ends at the first CR LF after its prefix.
    std::string_view rest(out);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t digits = 0;
        std::uint64_t number = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 20)
            number = number * 10 + std::uint64_t(rest[digits++] - '0');
        expect(digits > 0 && rest[0] != '0', "prefix is not a number without leading zeros");
        if (number != i + 1) {
            std::fprintf(stderr, "line %zu numbered %llu\n", i + 1, (unsigned long long)number);
            fail("numbers are not 1..n in order");
        }
        expect(rest.substr(digits, 2) == ":\t", "number not followed by ':' and TAB");
        rest.remove_prefix(digits + 2);
        const std::size_t end = rest.find("\r\n");
        expect(end != std::string_view::npos, "numbered line without CR LF");
        expectEqual("line with its prefix removed", lines[i], rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
    expect(rest.empty(), "output goes on past the last line");

    // Whole lines at once, the block path and the plain loop, the text fed in parts: every
    // record as the reference makes it, each record's end where the record ends.
    std::string records;
    std::vector<std::size_t> recordEnds;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        records += reference::numberRecord(std::int64_t(i + 1), lines[i]);
        recordEnds.push_back(records.size());
    }
    expectWholeLinesAgree<LineNumberingCore>([] { return LineNumberingCore(); }, input,
        size > 0 ? data[0] : 0, records, recordEnds,
        [&](const LineNumberingCore &blocks) {
            expect(blocks.lines() == core.lines(), "lines() differ when taken as whole lines");
        });
    return 0;
}
