// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Each terminator byte becomes CR LF and nothing else changes, however the source is cut.
#include "fuzz_support.h"
#include "operations/terminator_to_line_end.h"

using namespace quendo;
using namespace quendo::fuzz;

// Splits the fuzzer's bytes into a terminator, a value that sets up the part sizes, and the text.
// One core takes the text in a single feed and is held against the reference; a second takes it in
// parts and is held against the first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Exactly 2 bytes go on with an empty text, so the empty source is tested too.
    if (size < 2)
        return 0;
    const char terminator = static_cast<char>(data[0]);
    PartSizes sizes(data[1]);
    const std::string_view input(reinterpret_cast<const char *>(data) + 2, size - 2);

    const auto terminators = std::int64_t(std::count(input.begin(), input.end(), terminator));

    TerminatorToLineEndCore whole(terminator);
    std::string out;
    whole.feed(input, out);
    // The run closes the result with CR LF.
    expectEqual("whole feed", reference::terminatorToLineEnd(input, terminator), out + "\r\n");
    expect(whole.steps() == std::int64_t(input.size()), "steps() is not the bytes read");
    expect(whole.terminators() == terminators, "terminators() is not the terminators met");
    // back() is undefined on an empty view, so that case asks for no last byte instead.
    expect(input.empty() ? !whole.lastChar() : whole.lastChar() == input.back(),
        "lastChar() is not the last byte read");

    TerminatorToLineEndCore parts(terminator);
    std::string chunked;
    forEachPart(input, sizes, [&](std::string_view part) { parts.feed(part, chunked); });
    expectEqual("fed in parts", out, chunked);
    // Counts must add up across feeds: "a;b" with terminator ';', cut after it, still gives 3
    // steps, 1 terminator and last byte 'b'.
    expect(parts.steps() == whole.steps() && parts.terminators() == whole.terminators()
            && parts.lastChar() == whole.lastChar(),
        "counters differ when fed in parts");
    expectLineEndPathsAgree(input, terminator, sizes);
    return 0;
}
