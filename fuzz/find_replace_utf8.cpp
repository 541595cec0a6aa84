// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Find and replace in UTF-8, line by line: fed whole or in parts, the output must equal a plain
// exact replacement, and detection a plain search of the lines folded one character at a time
// by Unicode's simple case folding.
#include "fuzz_support.h"
#include "operations/find_replace.h"

using namespace quendo;
using namespace quendo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t findLen = data[0] % 13;
    const std::size_t replacementLen = data[1] % 9;
    PartSizes sizes(data[2]);
    std::string_view rest(reinterpret_cast<const char *>(data) + 3, size - 3);
    if (rest.size() < findLen + replacementLen)
        return 0;
    const std::string find(rest.substr(0, findLen));
    const std::string replacement(rest.substr(findLen, replacementLen));
    rest.remove_prefix(findLen + replacementLen);
    // The find text comes from a prompt or an option: always valid UTF-8.
    if (!decodeUtf8(find))
        return 0;

    FindReplaceCore whole(find, replacement, Encoding::Utf8);
    FindReplaceCore parts(find, replacement, Encoding::Utf8);
    for (const std::string_view line : reference::linesOf(rest)) {
        std::string out;
        whole.feedLine(line, out);
        const bool detected = whole.endLine(out);

        std::string chunked;
        forEachPart(line, sizes, [&](std::string_view part) { parts.feedLine(part, chunked); });
        const bool chunkedDetected = parts.endLine(chunked);

        const auto showCase = [&] {
            printEscaped("find", find);
            printEscaped("replacement", replacement);
            printEscaped("line", line);
        };
        const std::string expected = reference::replacedLine(line, find, replacement);
        if (out != expected || chunked != out) {
            showCase();
            expectEqual("whole line against the plain replacement", expected, out);
            expectEqual("line fed in parts", out, chunked);
        }
        if (detected != reference::foundUtf8(line, find) || chunkedDetected != detected) {
            showCase();
            expect(chunkedDetected == detected, "detection differs when fed in parts");
            fail("detection differs from the plain folded search");
        }
    }
    // Whole lines at once: the records that the lines one by one gave.
    const auto expectedRecords = reference::replacedRecords(rest, find, replacement);
    const std::string &records = expectedRecords.first;
    const std::vector<std::size_t> &recordEnds = expectedRecords.second;
    expectWholeLinesAgree<FindReplaceCore>(
        [&] { return FindReplaceCore(find, replacement, Encoding::Utf8); }, rest, data[2], records,
        recordEnds,
        [&](const FindReplaceCore &blocks) {
            expect(blocks.matches() == whole.matches() && blocks.lines() == whole.lines(),
                "the counters differ when taken as whole lines");
        });
    return 0;
}
