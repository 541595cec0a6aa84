// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/find_replace.h"

#include "operations/output_room.h"
#include "textfiles/case_fold.h"
#include "textfiles/record.h"
#include "textfiles/utf8.h"

#include <algorithm>
#ifdef __SSE2__
#include <immintrin.h>
#endif
#include <cstring>
#include <functional>
#include <utility>

namespace quendo {

namespace {

// borders[i]: length of the longest proper prefix of text[0..i] that is also its suffix.
std::vector<std::size_t> bordersOf(std::string_view text)
{
    std::vector<std::size_t> borders(text.size(), 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        while (k > 0 && text[i] != text[k])
            k = borders[k - 1];
        if (text[i] == text[k])
            ++k;
        borders[i] = k;
    }
    return borders;
}

// The search state after text, started clean: the length of the longest end of text that
// begins pattern. text holds no whole match.
std::size_t tailState(
    std::string_view text, std::string_view pattern, const std::vector<std::size_t> &borders)
{
    std::size_t q = 0;
    for (char c : text) {
        while (q > 0 && pattern[q] != c)
            q = borders[q - 1];
        if (pattern[q] == c)
            ++q;
    }
    return q;
}

// Where, from the start of text, a window of m >= 2 bytes may hold the pattern: its first,
// second and last bytes are each one of the two in probes. Each such position goes to
// matchesAt, in order; the first it accepts is returned, n when none is.
template<class MatchesAt>
std::size_t scanProbes(const unsigned char *text, std::size_t n, std::size_t m,
    const FindReplaceCore::Probes &probes, MatchesAt matchesAt)
{
    if (n < m)
        return n;
    const std::size_t lastStart = n - m;
    const std::size_t offsets[3] = { 0, 1, m - 1 };
    std::size_t pos = 0;
#ifdef __SSE2__
    // Sixteen windows at a time, the three bytes compared at once.
    if (lastStart >= 15) {
        __m128i want[3][2];
        for (int k = 0; k < 3; ++k)
            for (int v = 0; v < 2; ++v)
                want[k][v] = _mm_set1_epi8(static_cast<char>(probes[k][v]));
        const auto candidates = [&](std::size_t at) {
            __m128i all = _mm_set1_epi8(-1);
            for (int k = 0; k < 3; ++k) {
                const __m128i b
                    = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + offsets[k]));
                all = _mm_and_si128(all,
                    _mm_or_si128(_mm_cmpeq_epi8(b, want[k][0]), _mm_cmpeq_epi8(b, want[k][1])));
            }
            return static_cast<unsigned>(_mm_movemask_epi8(all));
        };
        for (;; pos += 16) {
            // The last block overlaps the one before; its windows already seen are masked off.
            const std::size_t at = std::min(pos, lastStart - 15);
            unsigned mask = candidates(at) & (~0u << (pos - at));
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t start = at + std::size_t(__builtin_ctz(mask));
                if (matchesAt(start))
                    return start;
            }
            if (at == lastStart - 15)
                return n;
        }
    }
#endif
    for (; pos <= lastStart; ++pos) {
        bool candidate = true;
        for (int k = 0; k < 3 && candidate; ++k) {
            const unsigned char b = text[pos + offsets[k]];
            candidate = b == probes[k][0] || b == probes[k][1];
        }
        if (candidate && matchesAt(pos))
            return pos;
    }
    return n;
}

} // namespace

bool FindReplaceCore::bytesFoldingTo(char folded, std::array<unsigned char, 2> &bytes) const
{
    std::size_t count = 0;
    for (int b = 0; b < 256; ++b) {
        if (m_fold[b] != static_cast<unsigned char>(folded))
            continue;
        if (count == 2)
            return false;
        bytes[count++] = static_cast<unsigned char>(b);
    }
    if (count == 1)
        bytes[1] = bytes[0];
    return count > 0;
}

std::size_t FindReplaceCore::exactTailState(std::string_view text) const
{
    return tailState(text, m_find, m_findBorders);
}

std::size_t FindReplaceCore::foldedTailState(const unsigned char *text, std::size_t n) const
{
    std::size_t q = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(m_fold[text[i]]);
        while (q > 0 && m_foldedFind[q] != c)
            q = m_foldedBorders[q - 1];
        if (m_foldedFind[q] == c)
            ++q;
    }
    return q;
}

FindReplaceCore::FindReplaceCore(std::string find, std::string replacement, Encoding encoding)
    : m_find(std::move(find))
    , m_replacement(std::move(replacement))
    , m_utf8(readsAsUtf8(encoding))
{
    // In UTF-8 the byte search runs on text folded beforehand; folding ASCII on the way is the
    // same, and lets a part of ASCII only be searched as it is.
    for (int b = 0; b < 256; ++b)
        m_fold[b] = m_utf8 ? static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b)
                           : foldCaseCp1252(static_cast<unsigned char>(b));
    m_foldedFind.reserve(m_find.size());
    if (m_utf8) {
        appendFoldedUtf8(m_find, m_foldedFind);
        m_asciiFind = std::none_of(m_find.begin(), m_find.end(),
            [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        m_rawDetection
            = m_asciiFind && m_foldedFind.find_first_of(kAsciiFoldsOfWide) == std::string::npos;
    } else
        for (unsigned char c : m_find)
            m_foldedFind += static_cast<char>(m_fold[c]);
    if (!m_find.empty()) {
        // The probes of the folded search stand for the find text's own bytes, which its folded
        // form keeps one for one only in the code page and for ASCII.
        const std::size_t m = m_find.size();
        const std::size_t offsets[3] = { 0, std::min<std::size_t>(1, m - 1), m - 1 };
        m_foldedProbesUsable = !m_utf8 || m_asciiFind;
        for (int k = 0; k < 3; ++k) {
            const auto exact = static_cast<unsigned char>(m_find[offsets[k]]);
            m_exactProbes[k] = { exact, exact };
            m_foldedProbesUsable = m_foldedProbesUsable
                && bytesFoldingTo(m_foldedFind[offsets[k]], m_foldedProbes[k]);
        }
    }
    if (m_utf8 && !m_asciiFind) {
        char32_t first = 0;
        utf8SequenceAt(m_foldedFind, first);
        for (char32_t c : charactersFoldingTo(first)) {
            std::string bytes;
            appendUtf8(bytes, c);
            const bool wide = bytes.size() > 1;
            const StartProbe probe { static_cast<unsigned char>(bytes[0]),
                static_cast<unsigned char>(wide ? bytes[1] : 0), wide };
            if (std::none_of(m_startProbes.begin(), m_startProbes.end(), [&](const StartProbe &p) {
                    return p.first == probe.first && p.second == probe.second && p.wide == wide;
                }))
                m_startProbes.push_back(probe);
        }
        if (m_startProbes.size() > kMaxStartProbes)
            m_startProbes.clear();
    }
    m_findBorders = bordersOf(m_find);
    if (!m_find.empty())
        m_searchers = std::make_unique<Searchers>(m_find, m_foldedFind);
    m_foldedBorders = bordersOf(m_foldedFind);
    // In UTF-8 the folded find text can be shorter or longer than the find text itself, so
    // each search has its own table, built for its own length.
    const std::size_t m = m_foldedFind.size();
    if (m > 0 && m <= kShortFind) {
        for (int b = 0; b < 256; ++b) {
            m_foldedSkip[b] = static_cast<unsigned char>(m);
            for (std::size_t i = 0; i + 1 < m; ++i)
                if (m_fold[b] == static_cast<unsigned char>(m_foldedFind[i]))
                    m_foldedSkip[b] = static_cast<unsigned char>(m - 1 - i);
        }
    }
    const std::size_t e = m_find.size();
    if (e > 0 && e <= kShortFind) {
        for (int b = 0; b < 256; ++b) {
            m_exactSkip[b] = static_cast<unsigned char>(e);
            for (std::size_t i = 0; i + 1 < e; ++i)
                if (b == static_cast<unsigned char>(m_find[i]))
                    m_exactSkip[b] = static_cast<unsigned char>(e - 1 - i);
        }
    }
}

const char *FindReplaceCore::findExact(const char *first, const char *last) const
{
    const std::size_t m = m_find.size();
    if (m > kShortFind)
        return std::search(first, last, m_searchers->exact);
    const auto *text = reinterpret_cast<const unsigned char *>(first);
    const std::size_t n = std::size_t(last - first);
    if (m >= 2)
        return first + scanProbes(text, n, m, m_exactProbes, [&](std::size_t pos) {
            return std::memcmp(first + pos + 1, m_find.data() + 1, m - 2) == 0;
        });
    for (std::size_t pos = 0; pos + m <= n; pos += m_exactSkip[text[pos + m - 1]])
        if (text[pos + m - 1] == static_cast<unsigned char>(m_find[m - 1])
            && std::memcmp(first + pos, m_find.data(), m - 1) == 0)
            return first + pos;
    return last;
}

std::size_t FindReplaceCore::foldedFind(const unsigned char *text, std::size_t n) const
{
    const std::size_t m = m_foldedFind.size();
    if (m > kShortFind) {
        // Long find texts go through the folded copy and a linear-time search.
        if (m_scratch.size() < n)
            m_scratch.resize(std::max(n, 2 * m_scratch.size()));
        char *folded = m_scratch.data();
        for (std::size_t i = 0; i < n; ++i)
            folded[i] = static_cast<char>(m_fold[text[i]]);
        return std::size_t(std::search(folded, folded + n, m_searchers->folded) - folded);
    }
    // Short ones are searched in place, skipping on the folded form of the last byte looked at;
    // the length bound keeps the worst case linear.
    const auto *pattern = reinterpret_cast<const unsigned char *>(m_foldedFind.data());
    if (m_foldedProbesUsable && m >= 2)
        return scanProbes(text, n, m, m_foldedProbes, [&](std::size_t pos) {
            for (std::size_t j = 1; j + 1 < m; ++j)
                if (m_fold[text[pos + j]] != pattern[j])
                    return false;
            return true;
        });
    const unsigned char last = pattern[m - 1];
    for (std::size_t pos = 0; pos + m <= n; pos += m_foldedSkip[text[pos + m - 1]]) {
        if (m_fold[text[pos + m - 1]] != last)
            continue;
        std::size_t j = 0;
        while (j + 1 < m && m_fold[text[pos + j]] == pattern[j])
            ++j;
        if (j + 1 == m)
            return pos;
    }
    return n;
}

void FindReplaceCore::feedLine(std::string_view part, std::string &out)
{
    if (part.empty())
        return;
    m_lineHasBytes = true;
    if (m_find.empty()) {
        out.append(part);
        return;
    }
    if (!m_detected) {
        if (m_utf8 && !m_rawDetection)
            detectUtf8(part);
        else
            detect(part);
    }
    if (!m_detected && m_exactMatched == 0) {
        // No match ignoring case means no exact one: only an end of the part that begins the
        // find text must wait for the next part.
        const std::size_t n = part.size();
        const std::size_t q = exactTailState(part.substr(n - std::min(n, m_find.size() - 1)));
        out.append(part.data(), n - q);
        m_exactMatched = q;
        return;
    }
    replace(part, out);
}

bool FindReplaceCore::detectsRaw(std::string_view line) const
{
    // The characters that fold to k or s begin with these bytes (U+017F, U+212A); a line
    // without them folds to ASCII letters only where it has them.
    return m_rawDetection
        || (m_asciiFind && line.find_first_of(std::string_view("\xC5\xE2", 2)) == line.npos);
}

void FindReplaceCore::wholeLine(std::string_view line, std::string &out)
{
    if (m_utf8 && !detectsRaw(line)) {
        feedLine(line, out);
        endLine(out);
        return;
    }
    ++m_lines;
    const std::size_t m = m_find.size();
    if (m == 0) {
        m_matches += line.empty() ? 0 : 1;
        out.append(line);
        return;
    }
    const std::size_t n = line.size();
    const auto *text = reinterpret_cast<const unsigned char *>(line.data());
    if (m_foldedProbesUsable && m >= 2 && m <= kShortFind) {
        // One pass over the windows whose ends match ignoring case: each is a match ignoring
        // case or not, and the exact matches are among them.
        const auto *pattern = reinterpret_cast<const unsigned char *>(m_foldedFind.data());
        bool detected = false;
        std::size_t copied = 0; // bytes of the line already in out
        scanProbes(text, n, m, m_foldedProbes, [&](std::size_t pos) {
            for (std::size_t j = 1; j + 1 < m; ++j)
                if (m_fold[text[pos + j]] != pattern[j])
                    return false;
            detected = true;
            std::size_t same = 0;
            if (pos >= copied)
                while (same < m && line[pos + same] == m_find[same])
                    ++same;
            if (same == m) {
                out.append(line.data() + copied, pos - copied);
                out.append(m_replacement);
                copied = pos + m;
            }
            return false;
        });
        m_matches += detected ? 1 : 0;
        out.append(line.data() + copied, n - copied);
        return;
    }
    const std::size_t at = foldedFind(text, n);
    if (at == n) {
        out.append(line);
        return;
    }
    ++m_matches;
    // An exact match is also one ignoring case: none comes before the first of those.
    const char *p = line.data();
    const char *const end = p + n;
    for (const char *hit = findExact(p + at, end); hit != end; hit = findExact(p, end)) {
        out.append(p, std::size_t(hit - p));
        out.append(m_replacement);
        p = hit + m;
    }
    out.append(p, std::size_t(end - p));
}

bool FindReplaceCore::endLine(std::string &out)
{
    if (!m_foldCarry.empty()) {
        // The line ended within a character: its bytes are characters of their own.
        const std::string cut = std::exchange(m_foldCarry, {});
        if (!m_detected)
            detect(cut);
    }
    out.append(m_find.data(), m_exactMatched);
    const bool detected = m_find.empty() ? m_lineHasBytes : m_detected;
    if (detected)
        ++m_matches;
    ++m_lines;
    m_exactMatched = 0;
    m_foldedMatched = 0;
    m_detected = false;
    m_lineHasBytes = false;
    return detected;
}

void FindReplaceCore::detectUtf8(std::string_view part)
{
    m_foldedPart.clear();
    part.remove_prefix(takeCarried(
        m_foldCarry, part, [this](std::string_view c) { appendFoldedUtf8(c, m_foldedPart); }));
    const std::size_t cut = utf8CutShortTail(part);
    m_foldCarry.append(part.substr(part.size() - cut));
    part.remove_suffix(cut);
    bool ascii = true;
    for (char c : part)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii && m_foldedPart.empty()) {
        detect(part);
        return;
    }
    appendFoldedUtf8(part, m_foldedPart);
    detect(m_foldedPart);
}

void FindReplaceCore::detect(std::string_view part)
{
    const std::size_t m = m_foldedFind.size();
    const auto *p = reinterpret_cast<const unsigned char *>(part.data());
    const auto *const end = p + part.size();
    std::size_t q = m_foldedMatched;
    while (p != end) {
        if (q == 0) {
            // From a clean state the rest is searched in one pass over its folded copy; only
            // the tail that could begin a match across the part's edge needs the byte search.
            const std::size_t n = std::size_t(end - p);
            if (foldedFind(p, n) != n) {
                m_detected = true;
                break;
            }
            // Only an end of the part shorter than the find text can begin a match in the next.
            const std::size_t tail = std::min(n, m - 1);
            q = foldedTailState(p + n - tail, tail);
            break;
        } else if (static_cast<unsigned char>(m_foldedFind[q]) == m_fold[*p]) {
            ++q;
            ++p;
        } else {
            q = m_foldedBorders[q - 1];
            continue;
        }
        if (q == m) {
            m_detected = true;
            q = 0;
            break;
        }
    }
    m_foldedMatched = q;
}

void FindReplaceCore::replace(std::string_view part, std::string &out)
{
    const std::size_t m = m_find.size();
    const char *p = part.data();
    const char *const end = p + part.size();
    std::size_t q = m_exactMatched;
    while (p != end) {
        if (q == 0) {
            const std::size_t n = std::size_t(end - p);
            const char *hit = findExact(p, end);
            if (hit != end) {
                out.append(p, std::size_t(hit - p));
                out.append(m_replacement);
                p = hit + m;
                continue;
            }
            // No whole match is left: hold back the longest end that begins the find text.
            q = exactTailState(std::string_view(p, n).substr(n - std::min(n, m - 1)));
            out.append(p, n - q);
            break;
        } else if (m_find[q] == *p) {
            ++q;
            ++p;
        } else {
            // The held bytes are m_find[0..q); after falling back only a border of them can
            // still begin a match, and the bytes before that border are final.
            const std::size_t kept = m_findBorders[q - 1];
            out.append(m_find.data(), q - kept);
            q = kept;
            continue;
        }
        if (q == m) {
            out.append(m_replacement);
            q = 0;
        }
    }
    m_exactMatched = q;
}

std::size_t FindReplaceCore::wholeLines(
    std::string_view text, std::string &out, std::vector<std::size_t> &ends)
{
#ifdef __SSE2__
    static const bool avx2 = hasAvx2();
    const std::size_t m = m_find.size();
    if (avx2 && m_foldedProbesUsable && m >= 2 && m <= kShortFind)
        return wholeLinesAvx2(text, out, ends);
    if (avx2 && !m_startProbes.empty())
        return wholeLinesUtf8Avx2(text, out, ends);
#endif
    return wholeLinesPlain(text, out, ends);
}

std::size_t FindReplaceCore::wholeLinesPlain(
    std::string_view text, std::string &out, std::vector<std::size_t> &ends)
{
    return eachWholeLine(
        text, out, ends, [this](std::string_view line, std::string &to) { wholeLine(line, to); });
}

#ifdef __SSE2__
template<bool kExactFirst, class DetectsAt>
__attribute__((target("avx2"))) std::size_t FindReplaceCore::recordsAvx2(std::string_view text,
    std::string &out, std::vector<std::size_t> &ends, std::size_t carefulBytes,
    std::size_t minWindow, DetectsAt detectsAt)
{
    const auto *const base = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    const std::size_t m = m_find.size();
    // The records, through one pointer into room made for them: each window may become
    // a replacement, and a careful line grows by at most one for each m of its bytes.
    const std::size_t growth = m_replacement.size() > m ? m_replacement.size() - m : 0;
    const std::size_t old = out.size();
    char *const room = roomAtEnd(out,
        size + 2 * m_lineEnds.size()
            + (m_candidates.size() + carefulBytes / m + m_lineEnds.size()) * growth + 64);
    char *w = room;
    const auto *exact = reinterpret_cast<const unsigned char *>(m_find.data());
    // Counted in locals and written through plain pointers: the members would be read again
    // after every byte written, since bytes may alias anything.
    const std::size_t firstEnd = ends.size();
    ends.resize(firstEnd + m_lineEnds.size());
    std::size_t *endAt = ends.data() + firstEnd;
    const std::size_t *const candidates = m_candidates.data();
    const std::size_t candidateCount = m_candidates.size();
    const char *const replacement = m_replacement.data();
    const std::size_t replacementSize = m_replacement.size();
    std::int64_t lines = 0, matches = 0;
    std::size_t next = 0; // the first candidate not yet looked at
    std::size_t lineStart = 0;
    for (const LineEnd &end : m_lineEnds) {
        while (next < candidateCount && candidates[next] < lineStart)
            ++next;
        if (end.careful) {
            m_lineOut.clear();
            wholeLine(text.substr(lineStart, end.cr - lineStart), m_lineOut);
            std::memcpy(w, m_lineOut.data(), m_lineOut.size());
            w += m_lineOut.size();
        } else {
            // As wholeLine does: a match ignoring case detects, and an exact one after what
            // was replaced is replaced. Where detectsAt costs more than the exact comparison,
            // that comes first: an exact match is also one ignoring case.
            ++lines;
            bool detected = false;
            std::size_t copied = lineStart;
            const auto replaceAt = [&](std::size_t pos) {
                w = copyInBlocksAvx2(text.data() + copied, pos - copied, size - copied, w);
                std::memcpy(w, replacement, replacementSize);
                w += replacementSize;
                copied = pos + m;
            };
            for (; next < candidateCount && candidates[next] + minWindow <= end.cr; ++next) {
                const std::size_t pos = candidates[next];
                if constexpr (kExactFirst) {
                    if (pos + m <= end.cr && std::memcmp(base + pos, exact, m) == 0) {
                        detected = true;
                        if (pos >= copied)
                            replaceAt(pos);
                    } else if (!detected)
                        detected = detectsAt(pos, end.cr);
                } else {
                    if (!detectsAt(pos, end.cr))
                        continue;
                    detected = true;
                    if (pos >= copied && std::memcmp(base + pos, exact, m) == 0)
                        replaceAt(pos);
                }
            }
            matches += detected ? 1 : 0;
            w = copyInBlocksAvx2(text.data() + copied, end.cr - copied, size - copied, w);
        }
        std::memcpy(w, "\r\n", 2);
        w += 2;
        *endAt++ = old + std::size_t(w - room);
        lineStart = end.cr + 1;
        if (lineStart < size && base[lineStart] == '\n')
            ++lineStart;
    }
    m_lines += lines;
    m_matches += matches;
    out.resize(old + std::size_t(w - room));
    return lineStart;
}

__attribute__((target("avx2"))) std::size_t FindReplaceCore::wholeLinesAvx2(
    std::string_view text, std::string &out, std::vector<std::size_t> &ends)
{
    const auto *const base = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    const std::size_t m = m_find.size();
    const std::size_t offsets[3] = { 0, 1, m - 1 };
    // In UTF-8, unless no wider character folds to a letter of the find text, a line with
    // the lead bytes of those characters is made the careful way, by wholeLine.
    const bool wideFolds = m_utf8 && !m_rawDetection;
    const auto isWide
        = [&](std::size_t i) { return wideFolds && (base[i] == 0xC5 || base[i] == 0xE2); };
    const auto probesFit = [&](std::size_t i) {
        if (i + m > size)
            return false;
        for (int k = 0; k < 3; ++k) {
            const unsigned char b = base[i + offsets[k]];
            if (b != m_foldedProbes[k][0] && b != m_foldedProbes[k][1])
                return false;
        }
        return true;
    };
    __m256i want[3][2];
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 2; ++v)
            want[k][v] = _mm256_set1_epi8(static_cast<char>(m_foldedProbes[k][v]));
    const __m256i crs = _mm256_set1_epi8('\r');
    const __m256i wide0 = _mm256_set1_epi8(static_cast<char>(0xC5));
    const __m256i wide1 = _mm256_set1_epi8(static_cast<char>(0xE2));

    // First the lines' ends and the windows whose first, second and last bytes fit ignoring
    // case: only those can begin a match. A window may span a line end; the line's own check
    // leaves it out.
    m_lineEnds.clear();
    m_candidates.clear();
    bool careful = false;
    std::size_t carefulBytes = 0, lineStart = 0;
    for (std::size_t at = 0; at < size; at += 32) {
        std::uint32_t crMask = 0, hits = 0, wide = 0;
        if (at + 32 + m - 1 <= size) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + at));
            crMask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, crs)));
            __m256i all = _mm256_set1_epi8(-1);
            for (int k = 0; k < 3; ++k) {
                const __m256i b
                    = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + at + offsets[k]));
                all = _mm256_and_si256(all,
                    _mm256_or_si256(
                        _mm256_cmpeq_epi8(b, want[k][0]), _mm256_cmpeq_epi8(b, want[k][1])));
            }
            hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(all));
            if (wideFolds)
                wide = static_cast<std::uint32_t>(_mm256_movemask_epi8(
                    _mm256_or_si256(_mm256_cmpeq_epi8(v, wide0), _mm256_cmpeq_epi8(v, wide1))));
        } else {
            for (std::size_t i = at; i < size && i < at + 32; ++i) {
                crMask |= std::uint32_t(base[i] == '\r') << (i - at);
                hits |= std::uint32_t(probesFit(i)) << (i - at);
                wide |= std::uint32_t(isWide(i)) << (i - at);
            }
        }
        for (; hits != 0; hits &= hits - 1)
            m_candidates.push_back(at + std::size_t(__builtin_ctz(hits)));
        for (; crMask != 0; crMask &= crMask - 1) {
            // The bytes up to the CR are this line's.
            const std::uint32_t upToCr = crMask ^ (crMask - 1);
            careful = careful || (wide & upToCr) != 0;
            wide &= ~upToCr;
            const std::size_t cr = at + std::size_t(__builtin_ctz(crMask));
            m_lineEnds.push_back({ cr, careful });
            if (careful)
                carefulBytes += cr - lineStart;
            careful = false;
            lineStart = cr + 1;
        }
        careful = careful || wide != 0;
    }
    if (m_lineEnds.empty())
        return 0;
    const auto *pattern = reinterpret_cast<const unsigned char *>(m_foldedFind.data());
    const unsigned char *const fold = m_fold.data();
    return recordsAvx2<false>(text, out, ends, carefulBytes, m, [&](std::size_t pos, std::size_t) {
        std::size_t j = 1;
        while (j + 1 < m && fold[base[pos + j]] == pattern[j])
            ++j;
        return j + 1 >= m;
    });
}

bool FindReplaceCore::foldedMatchAt(const unsigned char *text, std::size_t pos, std::size_t end)
{
    // Each character folds to one byte at least: as many characters as the folded find text
    // has bytes are all a match can take.
    const std::size_t f = m_foldedFind.size();
    std::size_t p = pos;
    for (std::size_t taken = 0; taken < f && p < end; ++taken) {
        const std::size_t n = text[p] < 0x80 ? 1 : utf8ValidLength(text + p, text + end);
        p += n == 0 ? 1 : n;
    }
    m_foldedWindow.clear();
    appendFoldedUtf8(
        std::string_view(reinterpret_cast<const char *>(text) + pos, p - pos), m_foldedWindow);
    return m_foldedWindow.size() >= f
        && std::memcmp(m_foldedWindow.data(), m_foldedFind.data(), f) == 0;
}

__attribute__((target("avx2"))) std::size_t FindReplaceCore::wholeLinesUtf8Avx2(
    std::string_view text, std::string &out, std::vector<std::size_t> &ends)
{
    const auto *const base = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    const std::size_t probes = m_startProbes.size();
    const auto startsHere = [&](std::size_t i) {
        for (const StartProbe &p : m_startProbes)
            if (base[i] == p.first && (!p.wide || (i + 1 < size && base[i + 1] == p.second)))
                return true;
        return false;
    };
    __m256i first[kMaxStartProbes], second[kMaxStartProbes];
    for (std::size_t k = 0; k < probes; ++k) {
        first[k] = _mm256_set1_epi8(static_cast<char>(m_startProbes[k].first));
        second[k] = m_startProbes[k].wide
            ? _mm256_set1_epi8(static_cast<char>(m_startProbes[k].second))
            : _mm256_set1_epi8(-1);
    }
    const __m256i crs = _mm256_set1_epi8('\r');

    // First the lines' ends and the places where a character that folds to the find text's
    // first one begins; a match ignoring case, and so an exact one, begins at one of them.
    m_lineEnds.clear();
    m_candidates.clear();
    for (std::size_t at = 0; at < size; at += 32) {
        std::uint32_t crMask = 0, hits = 0;
        if (at + 33 <= size) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + at));
            const __m256i next
                = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + at + 1));
            crMask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, crs)));
            __m256i any = _mm256_setzero_si256();
            for (std::size_t k = 0; k < probes; ++k) {
                // A one-byte probe's second is all ones: or-ed in, it compares true everywhere.
                const __m256i secondFits
                    = m_startProbes[k].wide ? _mm256_cmpeq_epi8(next, second[k]) : second[k];
                any = _mm256_or_si256(
                    any, _mm256_and_si256(_mm256_cmpeq_epi8(v, first[k]), secondFits));
            }
            hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(any));
        } else {
            for (std::size_t i = at; i < size && i < at + 32; ++i) {
                crMask |= std::uint32_t(base[i] == '\r') << (i - at);
                hits |= std::uint32_t(startsHere(i)) << (i - at);
            }
        }
        for (; hits != 0; hits &= hits - 1)
            m_candidates.push_back(at + std::size_t(__builtin_ctz(hits)));
        for (; crMask != 0; crMask &= crMask - 1)
            m_lineEnds.push_back({ at + std::size_t(__builtin_ctz(crMask)), false });
    }
    if (m_lineEnds.empty())
        return 0;
    return recordsAvx2<true>(text, out, ends, 0, 1,
        [&](std::size_t pos, std::size_t cr) { return foldedMatchAt(base, pos, cr); });
}

#endif

} // namespace quendo
