// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Line numbering: each line becomes its number (decimal, no padding), ':', TAB, the line, CR LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

class LineNumberingCore
{
public:
    LineNumberingCore();

    // Starts the next line: appends its number, ':' and TAB.
    void beginLine(std::string &out)
    {
        ++m_lines;
        countUp();
        out.append(m_prefix + m_first, kPrefixSize - m_first);
    }
    // The next bytes of the line, copied.
    void feedLine(std::string_view part, std::string &out) { out.append(part); }
    // Ends the line: appends the CR LF that ends the numbered text.
    void endLine(std::string &out) { out.append("\r\n", 2); }
    // A whole line at once, the same as beginLine, feedLine and endLine.
    void wholeLine(std::string_view line, std::string &out)
    {
        beginLine(out);
        out.append(line);
        endLine(out);
    }
    // Whole lines at once, for text that holds many: text holds lines by the source's line
    // rule (a line ends at CR, and an LF right after that CR belongs to its end). Each whole
    // line's record, its numbered text and then the record's CR LF, goes to out and the end of
    // each record (an offset in out) to ends. Returns the bytes taken: up to the end of the last
    // whole line, 0 when text holds no CR. When the last byte taken is a CR, an LF that begins
    // the next text still belongs to that line's end.
    std::size_t wholeLines(std::string_view text, std::string &out, std::vector<std::size_t> &ends);
    // The same a line at a time, the plain way: what the block path is checked against.
    std::size_t wholeLinesPlain(
        std::string_view text, std::string &out, std::vector<std::size_t> &ends);
    // Lines begun so far; the number of the current line.
    std::int64_t lines() const { return m_lines; }
    // The lines that text ends, by the line rule: its CRs.
    static std::int64_t linesIn(std::string_view text);
    // Goes on after lines numbered elsewhere: the next line begun gets the number after them.
    void startAfter(std::int64_t lines);
    // What the run's closing line counts: the lines numbered.
    std::int64_t reported() const { return m_lines; }

private:
    // Thirty-two bytes a step looking for the lines' ends, and each line copied in 32-byte
    // blocks: only where the processor has AVX2.
    std::size_t wholeLinesAvx2(
        std::string_view text, std::string &out, std::vector<std::size_t> &ends);

    // The number is kept in decimal and counted up in place: cheaper than converting it anew
    // for every line.
    void countUp()
    {
        std::size_t i = kDigitsEnd - 1;
        while (i >= m_first && m_prefix[i] == '9')
            m_prefix[i--] = '0';
        if (i < m_first)
            m_prefix[m_first = i] = '1';
        else
            ++m_prefix[i];
    }

    static constexpr std::size_t kDigitsEnd = 20; // room for every int64 value
    static constexpr std::size_t kPrefixSize = kDigitsEnd + 2;
    // The current number, right-aligned, then ':' and TAB; room past them so that the block
    // path can copy it as one 32-byte block from wherever it begins.
    char m_prefix[kDigitsEnd + 32] {};
    std::size_t m_first; // where the number begins
    std::int64_t m_lines = 0;
};

} // namespace quendo
