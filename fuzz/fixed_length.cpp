// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Fixed-length lines: CR LF, then the source in groups of n - 1 bytes with CR and LF made
// spaces, CR LF between groups; the same however the source is cut into parts.
#include "operations/fixed_length.h"
#include "fuzz_support.h"

using namespace quendo;
using namespace quendo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int n = 2 + (data[0] | data[1] << 8) % 299;
    PartSizes sizes(data[2]);
    const std::string_view input(reinterpret_cast<const char *>(data) + 3, size - 3);

    FixedLengthCore whole(n);
    std::string out;
    whole.feed(input, out);
    whole.finish(out);

    const std::string_view view(out);
    expect(view.substr(0, 2) == "\r\n", "output does not start with CR LF");
    // Source CR and LF became spaces, so every CR LF after the first is a separator.
    std::string joined;
    std::int64_t breaks = 1;
    std::string_view rest = view.substr(2);
    while (!rest.empty()) {
        const std::size_t sep = rest.find("\r\n");
        const std::string_view group = rest.substr(0, sep);
        if (sep == std::string_view::npos) {
            expect(!group.empty() && group.size() <= std::size_t(n - 1),
                "last group is not 1..n-1 bytes");
        } else {
            expect(group.size() == std::size_t(n - 1), "a group before the last is not n-1 bytes");
            ++breaks;
        }
        joined += group;
        rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 2);
        expect(sep == std::string_view::npos || !rest.empty(), "output ends with a separator");
    }
    std::string expected(input);
    for (char &c : expected)
        if (c == '\r' || c == '\n')
            c = ' ';
    expectEqual("groups joined", expected, joined);
    // The run closes the result with CR LF.
    expectEqual("whole feed", reference::fixedLength(input, n), out + "\r\n");
    expect(whole.steps() == std::int64_t(input.size()) + breaks,
        "steps() is not bytes read plus CR LFs emitted");

    FixedLengthCore parts(n);
    std::string chunked;
    forEachPart(input, sizes, [&](std::string_view part) { parts.feed(part, chunked); });
    parts.finish(chunked);
    expectEqual("fed in parts", out, chunked);
    expect(parts.steps() == whole.steps(), "steps() differ when fed in parts");

    // Each block path against the plain loop, from a start within a group drawn from the input.
    using Path = char *(*)(const char *, const char *, std::int64_t, std::int64_t &, char *);
    const auto start = std::int64_t(sizes.next() % std::uint64_t(3 * n));
    const auto run = [&](Path path, std::int64_t &steps) {
        std::string room(input.size() + 2 * (input.size() / std::size_t(n - 1) + 1) + 32, '#');
        steps = start;
        char *end = path(input.data(), input.data() + input.size(), n, steps, room.data());
        room.resize(std::size_t(end - room.data()));
        return room;
    };
    std::int64_t plainSteps = 0, steps = 0;
    const std::string plain = run(fixedGroupsPlain, plainSteps);
    expectEqual("the SSE2 groups against the plain loop", plain, run(fixedGroupsSse2, steps));
    expect(steps == plainSteps, "the SSE2 groups count other steps than the plain loop");
    if (hasAvx2()) {
        expectEqual("the AVX2 groups against the plain loop", plain, run(fixedGroupsAvx2, steps));
        expect(steps == plainSteps, "the AVX2 groups count other steps than the plain loop");
    }
    return 0;
}
