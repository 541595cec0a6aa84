// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Helpers for feeding a core the same bytes in parts of random sizes.
#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quendo::test {

// Splits text into consecutive parts of 1 to maxPart bytes; empty parts are mixed in too,
// since a reader may hand over an empty buffer.
inline std::vector<std::string_view> randomParts(
    std::string_view text, std::mt19937 &rng, std::size_t maxPart = 7)
{
    std::vector<std::string_view> parts;
    std::uniform_int_distribution<std::size_t> size(0, maxPart);
    while (!text.empty()) {
        const std::size_t n = std::min(size(rng), text.size());
        parts.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return parts;
}

// Random bytes drawn from alphabet, so that the interesting bytes come up often.
inline std::string randomText(std::mt19937 &rng, std::string_view alphabet, std::size_t maxSize)
{
    std::uniform_int_distribution<std::size_t> size(0, maxSize);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(size(rng), '\0');
    for (char &c : text)
        c = alphabet[pick(rng)];
    return text;
}

// Up to maxCount pieces drawn from pieces and put end to end: whole characters, so that they
// meet and fill blocks of text, and lone bytes among them.
inline std::string randomPieces(
    std::mt19937 &rng, const std::vector<std::string> &pieces, std::size_t maxCount)
{
    std::uniform_int_distribution<std::size_t> count(0, maxCount);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (std::size_t n = count(rng); n > 0; --n)
        text += pieces[pick(rng)];
    return text;
}

} // namespace quendo::test
