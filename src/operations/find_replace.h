// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Find and replace within one line at a time. Detection ignores case (the code page's letter
// pairs; in UTF-8, Unicode's simple case folding of each character); the replacement changes
// exact matches only, left to right, without overlap, never searching text it has put in. A
// line can be fed in parts of any size: only the bytes that a match can span across a part's
// edge are held back.
#include "textfiles/encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

class FindReplaceCore
{
public:
    using Probes = std::array<std::array<unsigned char, 2>, 3>;

    // find and replacement are in the encoding; in UTF-8 the find text is valid UTF-8.
    FindReplaceCore(
        std::string find, std::string replacement, Encoding encoding = Encoding::Windows1252);

    // Starts the next line: nothing comes before its text.
    void beginLine(std::string &) { }
    // Feeds the next bytes of the current line (without its line end); appends to out the
    // output that can no longer change.
    void feedLine(std::string_view part, std::string &out);
    // Ends the current line: appends what was held back. Returns whether the find text was
    // detected in the line, ignoring case. An empty find text is detected in every non-empty
    // line and in no empty line, and changes nothing.
    bool endLine(std::string &out);
    // A whole line at once, the same as beginLine, feedLine and endLine; quicker.
    void wholeLine(std::string_view line, std::string &out);
    // Whole lines at once, for text that holds many: text holds lines by the source's line
    // rule (a line ends at CR, and an LF right after that CR belongs to its end). Each whole
    // line's record, its text as wholeLine gives it and then the record's CR LF, goes to out and
    // the end of each record (an offset in out) to ends. Returns the bytes taken: up to the end
    // of the last whole line, 0 when text holds no CR. When the last byte taken is a CR, an LF
    // that begins the next text still belongs to that line's end.
    std::size_t wholeLines(std::string_view text, std::string &out, std::vector<std::size_t> &ends);
    // The same a line at a time, the plain way: what the block path is checked against.
    std::size_t wholeLinesPlain(
        std::string_view text, std::string &out, std::vector<std::size_t> &ends);
    // Lines in which the find text was detected.
    std::int64_t matches() const { return m_matches; }
    std::int64_t lines() const { return m_lines; }
    // What the run's closing line counts: the lines in which the find text was detected.
    std::int64_t reported() const { return m_matches; }

private:
    // Detection in UTF-8 text: each character folded first.
    void detectUtf8(std::string_view part);
    // Whether detection in this UTF-8 line may run on its raw bytes, ASCII letters folded on
    // the way, as in the code page: an ASCII find text matches nothing beyond ASCII there.
    bool detectsRaw(std::string_view line) const;
    void detect(std::string_view part);
    // The block path of wholeLines: the whole text searched 32 windows a step for the windows
    // whose probes fit, then each line made from those in it; only where the processor has
    // AVX2 and the probes stand for every match ignoring case.
    std::size_t wholeLinesAvx2(
        std::string_view text, std::string &out, std::vector<std::size_t> &ends);
    // The same in UTF-8 for a find text beyond ASCII: the windows that begin with a start
    // probe, each checked by folding the characters from there.
    std::size_t wholeLinesUtf8Avx2(
        std::string_view text, std::string &out, std::vector<std::size_t> &ends);
    // What both block paths share once the lines' ends and the candidates are known: the
    // records, each candidate of at least minWindow bytes in its line checked by detectsAt
    // (after the exact comparison where kExactFirst).
    template<bool kExactFirst, class DetectsAt>
    std::size_t recordsAvx2(std::string_view text, std::string &out, std::vector<std::size_t> &ends,
        std::size_t carefulBytes, std::size_t minWindow, DetectsAt detectsAt);
    // Whether the folded find text begins the folded form of the UTF-8 text's characters from
    // pos, before end; pos is where a character begins.
    bool foldedMatchAt(const unsigned char *text, std::size_t pos, std::size_t end);
    struct LineEnd
    {
        std::size_t cr; // where the line's CR is
        bool careful; // in UTF-8, a line with characters that fold to ASCII letters
    };
    std::vector<LineEnd> m_lineEnds;
    std::vector<std::size_t> m_candidates; // where the windows whose probes fit begin
    std::string m_lineOut;
    void replace(std::string_view part, std::string &out);
    std::size_t exactTailState(std::string_view text) const;
    // Where the folded find text first occurs in the folded form of text; n when nowhere.
    std::size_t foldedFind(const unsigned char *text, std::size_t n) const;
    // Find texts up to this length are searched ignoring case without a folded copy.
    static constexpr std::size_t kShortFind = 32;
    // The first exact match in [first, last), or last.
    const char *findExact(const char *first, const char *last) const;
    std::array<unsigned char, 256> m_foldedSkip {};
    std::array<unsigned char, 256> m_exactSkip {};
    // The folded search's state after text (raw bytes, folded as they are read).
    std::size_t foldedTailState(const unsigned char *text, std::size_t n) const;

    std::string m_find;
    std::string m_replacement;
    std::string m_foldedFind;
    std::array<unsigned char, 256> m_fold {};
    // The bytes that the find text's first, second and last bytes may be, exactly and ignoring
    // case, for the search that compares them in many windows at once; ignoring case, only when
    // each of them folds from at most two bytes.
    Probes m_exactProbes {}, m_foldedProbes {};
    bool m_foldedProbesUsable = false;
    // In UTF-8, for a find text beyond ASCII: the first byte, and of a wider character also
    // the second, of each character that folds to the folded find text's first character; a
    // match ignoring case begins with one of them. Empty where they are too many to probe.
    struct StartProbe
    {
        unsigned char first, second;
        bool wide;
    };
    static constexpr std::size_t kMaxStartProbes = 6;
    std::vector<StartProbe> m_startProbes;
    std::string m_foldedWindow; // the folded characters at a candidate
    // False when more than two bytes fold to folded; else bytes holds them (twice the one).
    bool bytesFoldingTo(char folded, std::array<unsigned char, 2> &bytes) const;
    // Prefix-function tables of the two searches, so that each runs in linear time.
    std::vector<std::size_t> m_findBorders;
    std::vector<std::size_t> m_foldedBorders;
    // Bytes of the find text matched so far. The held-back input is always the find text's
    // first m_exactMatched bytes, so it needs no buffer of its own.
    std::size_t m_exactMatched = 0;
    std::size_t m_foldedMatched = 0;
    // Searches from a clean state, prepared once; kept apart so that they keep pointing at
    // their own copies of the patterns when the core moves.
    struct Searchers
    {
        Searchers(std::string e, std::string f)
            : exactText(std::move(e))
            , foldedText(std::move(f))
            , exact(exactText.data(), exactText.data() + exactText.size())
            , folded(foldedText.data(), foldedText.data() + foldedText.size())
        {
        }
        std::string exactText, foldedText;
        std::boyer_moore_searcher<const char *> exact;
        std::boyer_moore_searcher<const char *> folded;
    };
    std::unique_ptr<Searchers> m_searchers;
    mutable std::vector<char> m_scratch; // the folded copy of a part, for long find texts
    bool m_utf8 = false;
    bool m_asciiFind = false; // in UTF-8, a find text of ASCII only
    // In UTF-8, an ASCII find text without a letter that a wider character folds to: no
    // character beyond ASCII can be part of a match, so detection runs on the raw bytes.
    bool m_rawDetection = false;
    std::string m_foldCarry; // the start of a character that the last part cut short
    std::string m_foldedPart; // the folded form of a UTF-8 part
    bool m_detected = false;
    bool m_lineHasBytes = false;
    std::int64_t m_matches = 0;
    std::int64_t m_lines = 0;
};

} // namespace quendo
