// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Find and replace line by line: fed whole or in parts, the output must equal a plain
// left-to-right exact replacement, and detection a plain search of the case-folded line.
#include "operations/find_replace.h"
#include "fuzz_support.h"

using namespace quendo;
using namespace quendo::fuzz;

// The first three input bytes set the two text lengths and seed the part sizes; the find text, the
// replacement and the lines to search follow. Two cores take the same lines, one whole and one in
// parts, and each line's output and detection are checked against the reference before the next
// line is fed. The totals are compared after the last line, then fresh cores take the same text as
// whole lines and must give the same records and counters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    // Lengths run from 0 to 8, so an empty find text and an empty replacement are tried too.
    const std::size_t findLen = data[0] % 9;
    const std::size_t replacementLen = data[1] % 9;
    PartSizes sizes(data[2]);
    std::string_view rest(reinterpret_cast<const char *>(data) + 3, size - 3);
    // Without this, remove_prefix below could go past the end of rest, which is undefined.
    if (rest.size() < findLen + replacementLen)
        return 0;
    const std::string find(rest.substr(0, findLen));
    const std::string replacement(rest.substr(findLen, replacementLen));
    rest.remove_prefix(findLen + replacementLen);

    // Both cores live across all the lines, so state that endLine leaves behind would show in a
    // later line.
    FindReplaceCore whole(find, replacement);
    FindReplaceCore parts(find, replacement);
    const std::vector<std::string_view> lines = reference::linesOf(rest);
    std::int64_t detectedLines = 0;
    for (const std::string_view line : lines) {
        std::string out;
        whole.feedLine(line, out);
        const bool detected = whole.endLine(out);

        std::string chunked;
        // An empty line gives no parts at all, so here endLine runs without a feedLine before it.
        forEachPart(line, sizes, [&](std::string_view part) { parts.feedLine(part, chunked); });
        const bool chunkedDetected = parts.endLine(chunked);

        const auto showCase = [&] {
            printEscaped("find", find);
            printEscaped("replacement", replacement);
            printEscaped("line", line);
        };
        const std::string expected = reference::replacedLine(line, find, replacement);
        // Matches don't overlap, so 10 bytes with a find of 3 and a replacement of 5 give at most
        // 10 + 3 * 5 = 25. The max keeps an empty find from dividing by zero.
        const std::size_t bound = line.size()
            + line.size() / std::max<std::size_t>(1, find.size()) * replacement.size();
        if (out.size() > bound || out != expected || chunked != out) {
            showCase();
            expect(out.size() <= bound, "output line longer than its bound");
            expectEqual("whole line against the plain replacement", expected, out);
            expectEqual("line fed in parts", out, chunked);
        }
        if (detected != reference::found(line, find) || chunkedDetected != detected) {
            showCase();
            expect(chunkedDetected == detected, "detection differs when fed in parts");
            // Reached only when both cores agree with each other but not with the reference.
            fail("detection differs from the plain folded search");
        }
        // Adds 0 or 1, so a line with several matches counts once.
        detectedLines += detected;
    }
    expect(whole.matches() == detectedLines && parts.matches() == detectedLines,
        "matches() is not the lines detected");
    expect(whole.lines() == std::int64_t(lines.size()) && parts.lines() == whole.lines(),
        "lines() is not the lines ended");
    // Whole lines at once: the records that the lines one by one gave.
    const auto expectedRecords = reference::replacedRecords(rest, find, replacement);
    const std::string &records = expectedRecords.first;
    const std::vector<std::size_t> &recordEnds = expectedRecords.second;
    // The raw seed, not sizes, which has already advanced: the block path and the plain loop then
    // start from the same cuts.
    expectWholeLinesAgree<FindReplaceCore>([&] { return FindReplaceCore(find, replacement); }, rest,
        data[2], records, recordEnds,
        [&](const FindReplaceCore &blocks) {
            expect(blocks.matches() == whole.matches() && blocks.lines() == whole.lines(),
                "the counters differ when taken as whole lines");
        });
    return 0;
}
