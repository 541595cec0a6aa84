// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Fixed-length lines in UTF-8: groups of n - 1 characters that never split a valid sequence,
// and that give back the source, CR and LF made spaces, when the separators are taken out;
// the same as the plain rule, and however the source is cut into parts.
#include "fuzz_support.h"
#include "operations/fixed_length.h"

using namespace quendo;
using namespace quendo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int n = 2 + data[0] % 9;
    PartSizes sizes(data[1]);
    const std::string_view input(reinterpret_cast<const char *>(data) + 2, size - 2);

    FixedLengthCore whole(n, Encoding::Utf8);
    std::string out;
    whole.feed(input, out);
    whole.finish(out);

    const std::string_view view(out);
    expect(view.substr(0, 2) == "\r\n", "output does not start with CR LF");
    std::string spaced(input);
    for (char &c : spaced)
        if (c == '\r' || c == '\n')
            c = ' ';
    const std::vector<std::string_view> characters = reference::utf8Characters(spaced);
    std::string joined;
    std::size_t groupCharacters = 0;
    for (std::string_view rest = view.substr(2); !rest.empty();) {
        const std::size_t sep = rest.find("\r\n");
        const std::string_view group = rest.substr(0, sep);
        // A group that splits a sequence decodes to more characters than it holds whole.
        const std::size_t count = reference::utf8Characters(group).size();
        groupCharacters += count;
        if (sep == std::string_view::npos)
            expect(
                count >= 1 && count <= std::size_t(n - 1), "last group is not 1..n-1 characters");
        else
            expect(count == std::size_t(n - 1), "a group before the last is not n-1 characters");
        joined += group;
        rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 2);
    }
    expectEqual("groups joined", spaced, joined);
    expect(groupCharacters == characters.size(), "a group splits a character");
    expectEqual("whole feed", reference::fixedLengthUtf8(input, n), out + "\r\n");

    FixedLengthCore parts(n, Encoding::Utf8);
    std::string chunked;
    forEachPart(input, sizes, [&](std::string_view part) { parts.feed(part, chunked); });
    parts.finish(chunked);
    expectEqual("fed in parts", out, chunked);
    expect(parts.steps() == whole.steps(), "steps() differ when fed in parts");
    return 0;
}
