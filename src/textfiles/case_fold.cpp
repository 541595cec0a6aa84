// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/case_fold.h"

#include "textfiles/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utf8proc.h>
#include <utility>
#include <vector>

namespace quendo {
namespace {

constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> t {};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) // multiplication sign
            t[c] = static_cast<unsigned char>(c + 32);
    t[0x8A] = 0x9A; // S caron
    t[0x8C] = 0x9C; // OE
    t[0x8E] = 0x9E; // Z caron
    t[0x9F] = 0xFF; // Y diaeresis
    return t;
}
constexpr auto kFold = makeFoldTable();

} // namespace

unsigned char foldCaseCp1252(unsigned char byte)
{
    return kFold[byte];
}

char32_t foldCaseUnicode(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // The library gives the full folding; where that is one character it is also the simple
    // one. Where it is more (ẞ to "ss"), the simple folding is the lower-case form when that
    // folds the same way (ẞ to ß), and otherwise none (İ stays İ).
    auto full = [](char32_t x, utf8proc_int32_t(&out)[4]) {
        return utf8proc_decompose_char(
            utf8proc_int32_t(x), out, 4, utf8proc_option_t(UTF8PROC_CASEFOLD), nullptr);
    };
    utf8proc_int32_t folded[4];
    const auto n = full(c, folded);
    if (n == 1)
        return char32_t(folded[0]);
    if (n <= 0 || n > 4)
        return c;
    const auto lower = char32_t(utf8proc_tolower(utf8proc_int32_t(c)));
    utf8proc_int32_t lowerFolded[4];
    if (lower != c && full(lower, lowerFolded) == n && std::equal(folded, folded + n, lowerFolded))
        return lower;
    return c;
}

std::vector<char32_t> charactersFoldingTo(char32_t folded)
{
    // Beyond ASCII only the characters with a folding in the library's tables fold to another;
    // those pairs, folded form first, are gathered once.
    static const auto pairs = [] {
        std::vector<std::pair<char32_t, char32_t>> found;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (utf8proc_get_property(utf8proc_int32_t(c))->casefold_seqindex == UINT16_MAX)
                continue;
            const char32_t f = foldCaseUnicode(c);
            if (f != c)
                found.emplace_back(f, c);
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    std::vector<char32_t> result;
    for (char32_t c = 0; c < 0x80; ++c)
        if (foldCaseUnicode(c) == folded)
            result.push_back(c);
    if (folded >= 0x80 && foldCaseUnicode(folded) == folded)
        result.push_back(folded);
    const auto first
        = std::lower_bound(pairs.begin(), pairs.end(), std::pair<char32_t, char32_t>(folded, 0));
    for (auto it = first; it != pairs.end() && it->first == folded; ++it)
        result.push_back(it->second);
    std::sort(result.begin(), result.end());
    return result;
}

void appendFoldedUtf8(std::string_view text, std::string &out)
{
    // The two-byte characters are the common ones beyond ASCII in Latin, Greek and Cyrillic
    // text: their foldings are looked up once, as the bytes they are written with.
    struct Folded
    {
        char bytes[3];
        unsigned char length;
    };
    static const auto twoByteFolds = [] {
        std::array<Folded, 0x800 - 0x80> table {};
        for (char32_t c = 0x80; c < 0x800; ++c) {
            std::string bytes;
            appendUtf8(bytes, foldCaseUnicode(c));
            Folded &f = table[c - 0x80];
            std::copy(bytes.begin(), bytes.end(), f.bytes);
            f.length = static_cast<unsigned char>(bytes.size());
        }
        return table;
    }();
    // Written through a pointer into room made up front: a folded character takes at most
    // half as many bytes again as the character (Ⱥ, two bytes, folds to ⱥ, three).
    const std::size_t old = out.size();
    out.resize(old + text.size() + text.size() / 2 + 4);
    char *w = out.data() + old;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = p + text.size();
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kEach = 0x0101010101010101ULL;
    while (p != end) {
        // Eight ASCII bytes folded at once: the high bit of a byte marks A to Z, and moved
        // down to 0x20 it makes the letter small.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & kHigh) == 0) {
                const std::uint64_t aboveZ = word + (0x7F - 'Z') * kEach;
                const std::uint64_t fromA = word + (0x80 - 'A') * kEach;
                word |= ((fromA & ~aboveZ) & kHigh) >> 2;
                std::memcpy(w, &word, 8);
                w += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            *w++ = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++p;
            continue;
        }
        const std::size_t n = utf8ValidLength(p, end);
        if (n == 0) {
            *w++ = static_cast<char>(b);
            ++p;
        } else if (n == 2) {
            const Folded &f = twoByteFolds[((b & 0x1F) << 6 | (p[1] & 0x3F)) - 0x80];
            for (unsigned k = 0; k < f.length; ++k)
                *w++ = f.bytes[k];
            p += 2;
        } else {
            char32_t c;
            utf8SequenceAt(std::string_view(reinterpret_cast<const char *>(p), n), c);
            std::string bytes;
            appendUtf8(bytes, foldCaseUnicode(c));
            for (char byte : bytes)
                *w++ = byte;
            p += n;
        }
    }
    out.resize(std::size_t(w - out.data()));
}

} // namespace quendo
