// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Fixed-length lines for a length n: the output begins with CR LF, then the source's bytes in
// groups of n - 1, the groups separated by CR LF (none after the last). CR and LF of the
// source each become one space. An empty source gives a single CR LF. In UTF-8 the groups
// are of n - 1 characters, never splitting one; a byte that is not part of a valid sequence
// counts as one character and is copied unchanged. In UTF-16's UTF-8 form (utf16.h) an unpaired
// surrogate is one character too.
#include "textfiles/encoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

// The length n from a typed reply: an optional sign and decimal digits, blanks (space, TAB)
// around them allowed, within -32768..32767. Returns nullopt for anything else and for values
// below 2 (0 or less is refused, and 1 would never consume the source).
std::optional<int> lineLengthFromReply(std::string_view reply);

// Writes [p, end) of the code page to w as groups of n - 1 bytes, each after a CR LF, with CR
// and LF as spaces; steps counts on from the steps taken before (one a byte, one a CR LF) and
// says where in its group the text begins. Returns the end of what was written; w needs room
// for (end - p) + 2 * ((end - p) / (n - 1) + 1) + 32 bytes. The plain loop is the rule itself:
// the block paths are checked against it.
char *fixedGroupsPlain(
    const char *p, const char *end, std::int64_t n, std::int64_t &steps, char *w);
// Each group's bytes copied sixteen at a time: any x86-64 has it.
char *fixedGroupsSse2(const char *p, const char *end, std::int64_t n, std::int64_t &steps, char *w);
// Each group's bytes copied thirty-two at a time, as many blocks for every group: only where
// the processor has AVX2.
char *fixedGroupsAvx2(const char *p, const char *end, std::int64_t n, std::int64_t &steps, char *w);

class FixedLengthCore
{
public:
    explicit FixedLengthCore(int n, Encoding encoding = Encoding::Windows1252); // n >= 2

    void feed(std::string_view in, std::string &out);
    // Ends the source: a character cut short at its end is copied, and an empty source still
    // owes its one CR LF.
    void finish(std::string &out);
    // The most room that the output of a source of size bytes takes while it is made, fed in
    // any parts: an output reserved so large never has to move.
    std::size_t outputRoom(std::size_t size) const;
    // Steps taken: one per character read and one per CR LF emitted.
    std::int64_t steps() const { return m_steps; }
    // The characters of text, whole characters of this core's encoding, as feed counts them.
    std::int64_t charactersIn(std::string_view text) const;
    // Goes on where another core left off after characters of the source, which ended with a
    // whole character: this core's lines then continue that one's.
    void startAfter(std::int64_t characters);

private:
    void feedUtf8(std::string_view in, std::string &out);
    // One character of UTF-8, with the line break before it when one is due.
    void take(std::string_view character, std::string &out);

    int m_n;
    bool m_utf8;
    // UTF-16's form: an unpaired surrogate's three bytes are one character.
    bool m_loneSurrogates;
    std::string m_carry; // the start of a character that the last part cut short
    std::int64_t m_steps = 0;
};

} // namespace quendo
