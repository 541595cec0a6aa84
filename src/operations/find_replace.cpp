#include "operations/find_replace.h"

#include "textfiles/codepage.h"

#include <algorithm>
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

} // namespace

std::size_t FindReplaceCore::exactTailState(std::string_view text) const
{
    return tailState(text, m_find, m_findBorders);
}

std::size_t FindReplaceCore::foldedTailState(std::string_view foldedText) const
{
    return tailState(foldedText, m_foldedFind, m_foldedBorders);
}

FindReplaceCore::FindReplaceCore(std::string find, std::string replacement)
    : m_find(std::move(find))
    , m_replacement(std::move(replacement))
{
    for (int b = 0; b < 256; ++b)
        m_fold[b] = foldCaseCp1252(static_cast<unsigned char>(b));
    m_foldedFind.reserve(m_find.size());
    for (unsigned char c : m_find)
        m_foldedFind += static_cast<char>(m_fold[c]);
    if (!m_foldedFind.empty())
        for (int b = 0; b < 256; ++b)
            m_foldStarts[b] = m_fold[b] == static_cast<unsigned char>(m_foldedFind[0]);
    m_findBorders = bordersOf(m_find);
    if (!m_find.empty())
        m_searchers = std::make_unique<Searchers>(m_find, m_foldedFind);
    m_foldedBorders = bordersOf(m_foldedFind);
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
    if (!m_detected)
        detect(part);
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

bool FindReplaceCore::endLine(std::string &out)
{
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
            if (m_scratch.size() < n)
                m_scratch.resize(std::max(n, 2 * m_scratch.size()));
            char *folded = m_scratch.data();
            const unsigned char *fold = m_fold.data();
            for (std::size_t i = 0; i < n; ++i)
                folded[i] = static_cast<char>(fold[p[i]]);
            if (std::search(folded, folded + n, m_searchers->folded) != folded + n) {
                m_detected = true;
                break;
            }
            q = foldedTailState(std::string_view(folded, n).substr(n - std::min(n, m - 1)));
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
            const char *hit = std::search(p, end, m_searchers->exact);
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

} // namespace quendo
