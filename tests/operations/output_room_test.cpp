// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A whole-text core's output, reserved up front by the core's own outputRoom, never has to move
// however the source is fed: a run never copies its whole output halfway.
#include "chunks.h"
#include "operations/fixed_length.h"
#include "operations/terminator_to_line_end.h"
#include "operations/unix_to_windows.h"

#include <functional>
#include <gtest/gtest.h>

namespace quendo {
namespace {

// Feeds sources to cores in random parts, into a string reserved to the size that the core's
// outputRoom gives, and checks that the string ends with the capacity it began with. Each case
// pairs a source with a run function made by feeding(), which hides the core's type so that one
// table can mix several kinds of core. The capacity to compare with comes from the same run
// function given no parts, so that both strings are reserved by the same code.
struct RoomCase
{
    const char *name;
    std::string source;
    // Reserves the room for the source in out, feeds the parts and finishes.
    std::function<void(const std::vector<std::string_view> &, std::size_t, std::string &)> run;
};

template<class Core> auto feeding(std::function<Core()> make)
{
    return [make](const std::vector<std::string_view> &parts, std::size_t size, std::string &out) {
        // Each call makes a new core, so nothing is carried from one part size to the next.
        Core core = make();
        if constexpr (requires { Core::outputRoom(size); })
            out.reserve(Core::outputRoom(size));
        else
            out.reserve(core.outputRoom(size));
        for (std::string_view part : parts)
            core.feed(part, out);
        core.finish(out);
    };
}

// Adds whole pieces until the text holds at least bytes bytes, so no piece is cut: 10 bytes of a
// four-byte piece give 12. The piece must not be empty, or the loop would not end.
std::string repeated(std::string_view piece, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += piece;
    return text;
}

} // namespace

TEST(OutputRoom, AnOutputReservedByItsCoreNeverMoves)
{
    constexpr std::size_t kSize = 300 * 1024; // several of the cores' blocks
    const auto unix = feeding<UnixToWindowsCore>([] { return UnixToWindowsCore(); });
    const auto semicolon = [](Encoding e) {
        // The encoding is copied into the factory, which runs long after the outer call has
        // returned.
        return feeding<TerminatorToLineEndCore>([e] { return TerminatorToLineEndCore(";", e); });
    };
    const auto euro = feeding<TerminatorToLineEndCore>(
        [] { return TerminatorToLineEndCore("\xE2\x82\xAC", Encoding::Utf8); });
    const auto fixed = [](int n, Encoding e) {
        return feeding<FixedLengthCore>([n, e] { return FixedLengthCore(n, e); });
    };
    // The sources differ in how far the output grows: 307200 LFs become 614400 bytes, while 102400
    // three-byte terminators shrink to 204800.
    const RoomCase cases[] = {
        { "unix, every byte an LF", std::string(kSize, '\n'), unix },
        { "unix, lines of one byte", repeated("a\n", kSize), unix },
        { "unix, no LF", std::string(kSize, 'a'), unix },
        { "terminator, every byte", std::string(kSize, ';'), semicolon(Encoding::Windows1252) },
        { "terminator in UTF-8, every byte", std::string(kSize, ';'), semicolon(Encoding::Utf8) },
        { "terminator in UTF-8 between characters", repeated("\xC3\xA0;", kSize),
            semicolon(Encoding::Utf8) },
        { "three-byte terminator", repeated("\xE2\x82\xAC", kSize), euro },
        { "fixed 2", std::string(kSize, 'x'), fixed(2, Encoding::Windows1252) },
        { "fixed 3, CR LF lines", repeated("ab\r\n", kSize), fixed(3, Encoding::Windows1252) },
        { "fixed 10", repeated("alpha beta\r\n", kSize), fixed(10, Encoding::Windows1252) },
        { "fixed 2 in UTF-8, ASCII", std::string(kSize, 'x'), fixed(2, Encoding::Utf8) },
        { "fixed 2 in UTF-8, two-byte characters", repeated("\xC3\xA0", kSize),
            fixed(2, Encoding::Utf8) },
        { "fixed 3 in UTF-8, mixed", repeated("a\xC3\xA0\xE2\x82\xAC\r\n", kSize),
            fixed(3, Encoding::Utf8) },
    };
    std::mt19937 rng(11);
    for (const RoomCase &c : cases) {
        for (std::size_t maxPart : { std::size_t(7), std::size_t(64 * 1024), kSize }) {
            SCOPED_TRACE(std::string(c.name) + ", parts up to " + std::to_string(maxPart));
            std::string out;
            const auto parts = test::randomParts(c.source, rng, maxPart);
            c.run(parts, c.source.size(), out);
            std::string reserved;
            c.run({}, c.source.size(), reserved);
            // The room must hold the whole output. A string that outgrows its room gets a larger
            // capacity, so equal capacities show that it was not reallocated.
            EXPECT_GE(reserved.capacity(), out.size());
            EXPECT_EQ(out.capacity(), reserved.capacity()) << "the output moved";
        }
    }
}

} // namespace quendo
