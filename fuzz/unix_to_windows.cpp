// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Every LF becomes CR LF and nothing else changes, however the source is cut into parts.
#include "operations/unix_to_windows.h"
#include "fuzz_support.h"

using namespace quendo;
using namespace quendo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    PartSizes sizes(data[0]);
    const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);

    UnixToWindowsCore whole;
    std::string out;
    whole.feed(input, out);
    // The run closes the result with CR LF.
    expectEqual("whole feed", reference::unixToWindows(input), out + "\r\n");
    expect(whole.steps() == std::int64_t(input.size()), "steps() is not the bytes read");

    UnixToWindowsCore parts;
    std::string chunked;
    forEachPart(input, sizes, [&](std::string_view part) { parts.feed(part, chunked); });
    expectEqual("fed in parts", out, chunked);
    expect(parts.steps() == whole.steps(), "steps() differ when fed in parts");
    expectLineEndPathsAgree(input, '\n', sizes);
    return 0;
}
