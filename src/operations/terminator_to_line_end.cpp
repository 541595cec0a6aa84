// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/terminator_to_line_end.h"

#include "operations/output_room.h"
#include "textfiles/utf8.h"

#include <cstring>

namespace quendo {

std::optional<char> terminatorFromEntry(std::string_view entry)
{
    const std::size_t first = entry.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t last = entry.find_last_not_of(' ');
    if (last != first)
        return std::nullopt;
    return entry[first];
}

std::optional<std::string> terminatorFromEntry(std::string_view entry, Encoding encoding)
{
    if (encoding == Encoding::Windows1252) {
        const std::optional<char> t = terminatorFromEntry(entry);
        return t ? std::optional<std::string>(std::string(1, *t)) : std::nullopt;
    }
    const std::size_t first = entry.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::string_view trimmed = entry.substr(first, entry.find_last_not_of(' ') + 1 - first);
    const std::size_t n = utf8CharacterAt(trimmed);
    if (n != trimmed.size())
        return std::nullopt;
    return std::string(trimmed);
}

void TerminatorToLineEndCore::feed(std::string_view in, std::string &out)
{
    if (in.empty())
        return;
    if (m_utf8) {
        feedUtf8(in, out);
        return;
    }
    appendWithLineEnds(in, m_terminator[0], out, m_terminators);
    m_steps += static_cast<std::int64_t>(in.size());
    m_last.assign(1, in.back());
}

void TerminatorToLineEndCore::take(std::string_view character, std::string &out)
{
    if (character == m_terminator) {
        out.append("\r\n", 2);
        ++m_terminators;
    } else {
        out.append(character);
    }
    ++m_steps;
    m_last.assign(character);
}

void TerminatorToLineEndCore::feedUtf8(std::string_view in, std::string &out)
{
    in.remove_prefix(takeCarried(m_carry, in, [&](std::string_view c) { take(c, out); }));
    const std::size_t cut = utf8CutShortTail(in);
    const std::string_view body = in.substr(0, in.size() - cut);
    m_carry.append(in.substr(body.size()));
    if (body.empty())
        return;
    // The terminator begins with ASCII or a lead byte, and such a byte always begins a
    // character: a match of its bytes is a match of the character. One byte is the code
    // page's case.
    if (m_terminator.size() == 1) {
        appendWithLineEnds(body, m_terminator[0], out, m_terminators);
    } else {
        for (std::size_t at = 0;;) {
            const std::size_t t = body.find(m_terminator, at);
            if (t == std::string_view::npos) {
                out.append(body.substr(at));
                break;
            }
            out.append(body.substr(at, t - at));
            out.append("\r\n", 2);
            ++m_terminators;
            at = t + m_terminator.size();
        }
    }
    m_steps += static_cast<std::int64_t>(utf8CharacterCount(body));
    m_last.assign(lastUtf8Character(body));
}

std::size_t TerminatorToLineEndCore::outputRoom(std::size_t size)
{
    // A terminator of one byte gives two; one of more bytes gives no more than it takes.
    return lineEndsRoom(size);
}

void TerminatorToLineEndCore::finish(std::string &out)
{
    takeCarried(m_carry, {}, [&](std::string_view c) { take(c, out); });
}

} // namespace quendo
