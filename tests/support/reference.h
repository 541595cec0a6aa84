// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The five rules written the plain way, a whole source at once, to tell what a destination
// must hold. They share nothing with the program's cores: a fault in a core cannot hide in
// its own check. Each operation takes the whole source and its inputs, and either returns the
// destination's bytes or puts them to a sink, so that a large result can be checked against a
// file as it is made instead of being held a second time.
#include "textfiles/case_fold.h"
#include "textfiles/utf8.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quendo::reference {

class Sink
{
public:
    virtual ~Sink() = default;
    virtual void put(std::string_view bytes) = 0;
};

class Bytes final : public Sink
{
public:
    void put(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// What ends every record and every whole-file result.
inline constexpr std::string_view kLineEnd = "\r\n";

// Each line as the line-wise operations read it: a line ends at CR, and an LF right after
// that CR belongs to the line end. No line follows a final line end.
template<class Each> void forEachLine(std::string_view source, Each each)
{
    std::size_t p = 0;
    while (p < source.size()) {
        const std::size_t cr = source.find('\r', p);
        if (cr == std::string_view::npos) {
            each(source.substr(p));
            return;
        }
        each(source.substr(p, cr - p));
        p = cr + 1;
        if (p < source.size() && source[p] == '\n')
            ++p;
    }
}

inline std::vector<std::string_view> linesOf(std::string_view source)
{
    std::vector<std::string_view> lines;
    forEachLine(source, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

inline std::int64_t lineCount(std::string_view source)
{
    std::int64_t lines = 0;
    forEachLine(source, [&](std::string_view) { ++lines; });
    return lines;
}

// The code page's letters in one case, for comparisons that ignore it: A-Z, the accented
// capitals from 0xC0 to 0xDE but the multiplication sign, and the three capitals (Š, Œ, Ž)
// and Ÿ that sit among the code page's punctuation.
inline unsigned char foldCase(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(c + 16);
    case 0x9F:
        return 0xFF;
    }
    return c;
}

inline std::string folded(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(foldCase(static_cast<unsigned char>(c)));
    return out;
}

// Every occurrence of from becomes to, left to right; what to puts in is not searched again.
inline void replaceEach(std::string_view in, std::string_view from, std::string_view to, Sink &out)
{
    for (std::size_t p = 0;;) {
        const std::size_t hit = from.empty() ? std::string_view::npos : in.find(from, p);
        out.put(in.substr(p, hit - p));
        if (hit == std::string_view::npos)
            return;
        out.put(to);
        p = hit + from.size();
    }
}

// Unix >> Windows: every LF becomes CR LF; the result ends with CR LF.
inline void unixToWindows(std::string_view source, Sink &out)
{
    replaceEach(source, "\n", kLineEnd, out);
    out.put(kLineEnd);
}

// Terminator to line end: every terminator byte becomes CR LF; the result ends with CR LF.
inline void terminatorToLineEnd(std::string_view source, char terminator, Sink &out)
{
    replaceEach(source, std::string_view(&terminator, 1), kLineEnd, out);
    out.put(kLineEnd);
}

// Fixed length n: CR LF, then the source in groups of n - 1 bytes with each CR and LF made a
// space, CR LF between the groups, and the closing CR LF.
inline void fixedLength(std::string_view source, int n, Sink &out)
{
    const std::size_t width = std::size_t(n - 1);
    out.put(kLineEnd);
    std::string group;
    for (std::size_t p = 0; p < source.size(); p += width) {
        if (p > 0)
            out.put(kLineEnd);
        group = source.substr(p, width);
        for (char &c : group)
            if (c == '\r' || c == '\n')
                c = ' ';
        out.put(group);
    }
    out.put(kLineEnd);
}

// One line with every exact match of find replaced; an empty find text changes nothing.
inline std::string replacedLine(std::string_view line, std::string_view find, std::string_view by)
{
    Bytes out;
    replaceEach(line, find, by, out);
    return std::move(out.text);
}

// Whether find and replace counts the line: its find text occurs in it ignoring case; an empty
// find text is found in every line that is not empty.
inline bool found(std::string_view line, std::string_view find)
{
    return find.empty() ? !line.empty() : folded(line).find(folded(find)) != std::string::npos;
}

inline std::string replaceRecord(std::string_view line, std::string_view find, std::string_view by)
{
    return replacedLine(line, find, by).append(kLineEnd);
}

// The records of every whole line of text, each with every exact match replaced, and the offset
// just past each record.
inline std::pair<std::string, std::vector<std::size_t>> replacedRecords(
    std::string_view text, std::string_view find, std::string_view by)
{
    std::pair<std::string, std::vector<std::size_t>> records;
    for (const std::string_view line : linesOf(text)) {
        records.first += replaceRecord(line, find, by);
        records.second.push_back(records.first.size());
    }
    return records;
}

// The numbered line: its number, ':', TAB, the line and the CR LF that ends the numbered text.
inline std::string numberedLine(std::int64_t number, std::string_view line)
{
    return std::to_string(number).append(":\t").append(line).append(kLineEnd);
}

// A numbered line's record: the numbered text, then the record's own CR LF.
inline std::string numberRecord(std::int64_t number, std::string_view line)
{
    return numberedLine(number, line).append(kLineEnd);
}

// Find and replace: one record per line. A source without lines gives no bytes.
inline void findReplace(
    std::string_view source, std::string_view find, std::string_view by, Sink &out)
{
    forEachLine(source, [&](std::string_view line) { out.put(replaceRecord(line, find, by)); });
}

// Line numbering: one record per line, numbered from 1. A source without lines gives no bytes.
inline void numberLines(std::string_view source, Sink &out)
{
    std::int64_t number = 0;
    forEachLine(source, [&](std::string_view line) { out.put(numberRecord(++number, line)); });
}

// The lines that find and replace counts in a source.
inline std::int64_t linesFound(std::string_view source, std::string_view find)
{
    std::int64_t count = 0;
    forEachLine(source, [&](std::string_view line) { count += found(line, find); });
    return count;
}

// The records of the first count lines, each made by record(number, line).
template<class Record>
std::string firstRecords(std::string_view source, std::int64_t count, Record record)
{
    std::string records;
    std::int64_t number = 0;
    forEachLine(source, [&](std::string_view line) {
        if (number < count)
            records += record(++number, line);
    });
    return records;
}

// The same rules as whole results.
inline std::string unixToWindows(std::string_view source)
{
    Bytes out;
    unixToWindows(source, out);
    return std::move(out.text);
}

inline std::string terminatorToLineEnd(std::string_view source, char terminator)
{
    Bytes out;
    terminatorToLineEnd(source, terminator, out);
    return std::move(out.text);
}

inline std::string fixedLength(std::string_view source, int n)
{
    Bytes out;
    fixedLength(source, n, out);
    return std::move(out.text);
}

inline std::string findReplace(std::string_view source, std::string_view find, std::string_view by)
{
    Bytes out;
    findReplace(source, find, by, out);
    return std::move(out.text);
}

inline std::string numberLines(std::string_view source)
{
    Bytes out;
    numberLines(source, out);
    return std::move(out.text);
}

// UTF-8, the plain way: the characters of a text, each a valid sequence by the standard's
// table of well-formed byte sequences, or one byte that begins none.
inline std::vector<std::string_view> utf8Characters(std::string_view text)
{
    std::vector<std::string_view> characters;
    for (std::size_t p = 0; p < text.size();) {
        const auto byte = [&](std::size_t i) {
            return p + i < text.size() ? static_cast<unsigned char>(text[p + i]) : 0x100u;
        };
        const unsigned b0 = byte(0);
        auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
        std::size_t n = 1;
        if (in(b0, 0xC2, 0xDF) && in(byte(1), 0x80, 0xBF))
            n = 2;
        else if (((b0 == 0xE0 && in(byte(1), 0xA0, 0xBF))
                     || (in(b0, 0xE1, 0xEC) && in(byte(1), 0x80, 0xBF))
                     || (b0 == 0xED && in(byte(1), 0x80, 0x9F))
                     || (in(b0, 0xEE, 0xEF) && in(byte(1), 0x80, 0xBF)))
            && in(byte(2), 0x80, 0xBF))
            n = 3;
        else if (((b0 == 0xF0 && in(byte(1), 0x90, 0xBF))
                     || (in(b0, 0xF1, 0xF3) && in(byte(1), 0x80, 0xBF))
                     || (b0 == 0xF4 && in(byte(1), 0x80, 0x8F)))
            && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF))
            n = 4;
        characters.push_back(text.substr(p, n));
        p += n;
    }
    return characters;
}

// Terminator to line end in UTF-8: every character that is the terminator becomes CR LF.
inline std::string terminatorToLineEndUtf8(std::string_view source, std::string_view terminator)
{
    std::string out;
    for (std::string_view c : utf8Characters(source))
        out.append(c == terminator ? kLineEnd : c);
    return out.append(kLineEnd);
}

// Fixed length n in UTF-8: as fixedLength, with groups of n - 1 characters.
inline std::string fixedLengthUtf8(std::string_view source, int n)
{
    std::string out(kLineEnd);
    std::size_t inGroup = 0;
    for (std::string_view c : utf8Characters(source)) {
        if (inGroup == std::size_t(n - 1)) {
            out.append(kLineEnd);
            inGroup = 0;
        }
        out.append(c == "\r" || c == "\n" ? std::string_view(" ") : c);
        ++inGroup;
    }
    return out.append(kLineEnd);
}

// A UTF-8 text with each character folded by Unicode's simple case folding, as code points;
// a byte that begins no character stands for itself, apart from every code point.
inline std::u32string foldedUtf8(std::string_view text)
{
    std::u32string folded;
    for (std::string_view c : utf8Characters(text)) {
        const std::optional<std::u32string> decoded = decodeUtf8(c);
        folded += decoded ? foldCaseUnicode((*decoded)[0])
                          : char32_t(0x110000 + static_cast<unsigned char>(c[0]));
    }
    return folded;
}

// Whether find and replace counts the line in UTF-8.
inline bool foundUtf8(std::string_view line, std::string_view find)
{
    return find.empty() ? !line.empty()
                        : foldedUtf8(line).find(foldedUtf8(find)) != std::u32string::npos;
}

} // namespace quendo::reference
