// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Text folded to one case, for the comparisons that ignore case: the code page's case pairs,
// and Unicode's simple case folding for UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

// The byte's partner of the other case folded to one form (lower case), for comparisons that
// ignore case; bytes without a partner in the code page come back unchanged.
unsigned char foldCaseCp1252(unsigned char byte);

// Unicode simple case folding (one character to one character), from the library's tables.
char32_t foldCaseUnicode(char32_t c);
// The ASCII characters that some character beyond ASCII folds to: k (the Kelvin sign) and s
// (the long s). Text folded for a search of an ASCII find text without them matches only
// where the raw text does, ignoring the case of ASCII letters.
inline constexpr std::string_view kAsciiFoldsOfWide = "ks";
// Every character that foldCaseUnicode folds to folded, in code point order (folded among them
// when it folds to itself).
std::vector<char32_t> charactersFoldingTo(char32_t folded);
// Appends UTF-8 text with each character folded so; a byte that is not part of a valid
// sequence is copied.
void appendFoldedUtf8(std::string_view text, std::string &out);

} // namespace quendo
