// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Records ending in a chosen character become lines: each occurrence of the terminator becomes
// CR LF; every other byte, CR and LF included, is copied. In the code page the terminator is
// one byte; in UTF-8 it is one character's bytes, matched only as a whole character.
#include "textfiles/encoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

// The terminator named by a typed entry (code-page bytes): the entry without its leading and
// trailing spaces (code 32 only) must be exactly one byte. Anything else gives nullopt.
std::optional<char> terminatorFromEntry(std::string_view entry);
// The same rule for an entry in the source's encoding, counting characters; gives the
// terminator's bytes.
std::optional<std::string> terminatorFromEntry(std::string_view entry, Encoding encoding);

class TerminatorToLineEndCore
{
public:
    explicit TerminatorToLineEndCore(char terminator)
        : m_terminator(1, terminator)
    {
    }
    // terminator: one character's bytes in the encoding.
    TerminatorToLineEndCore(std::string terminator, Encoding encoding)
        : m_terminator(std::move(terminator))
        , m_utf8(readsAsUtf8(encoding))
    {
    }

    void feed(std::string_view in, std::string &out);
    // Ends the source: a character cut short at its end is copied.
    void finish(std::string &out);
    // The most room that the output of a source of size bytes takes while it is made: an
    // output reserved so large never has to move.
    static std::size_t outputRoom(std::size_t size);
    std::int64_t steps() const { return m_steps; } // characters read
    std::int64_t terminators() const { return m_terminators; } // terminators met
    // The last byte read; nullopt while nothing has been read.
    std::optional<char> lastChar() const
    {
        return m_last.empty() ? std::nullopt : std::optional<char>(m_last.back());
    }
    // The last character read, as its bytes; empty while nothing has been read.
    const std::string &lastCharacter() const { return m_last; }

private:
    void feedUtf8(std::string_view in, std::string &out);
    void take(std::string_view character, std::string &out);

    std::string m_terminator;
    bool m_utf8 = false;
    std::string m_carry; // the start of a character that the last part cut short
    std::int64_t m_steps = 0;
    std::int64_t m_terminators = 0;
    std::string m_last;
};

} // namespace quendo
