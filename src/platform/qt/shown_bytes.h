// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the views work out from a text's bytes before it goes in: the room it may take and where
// a run too long to show is broken. Each fast path has the plain loop beside it that is its
// rule, and that the tests hold it to.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

// How many bytes code-page text grows by at most in UTF-8: one for each byte from 0xA0 up, two
// for each from 0x80 to 0x9F. Thirty-two bytes a step where the processor has AVX2, else eight.
std::size_t codePageGrowthBound(std::string_view bytes);
std::size_t codePageGrowthBoundPlain(std::string_view bytes);
std::size_t codePageGrowthBoundWords(std::string_view bytes);

// Where the view breaks a run of more than longest characters: run counts the characters since
// the last line end (CR or LF) before utf8, and after it. Returns utf8 itself where no run is too
// long; otherwise the text in shown, with an LF before each character that would make its run
// too long, the LFs' offsets appended to breaks.
std::string_view breakLongRuns(std::string_view utf8, std::size_t longest, std::size_t &run,
    std::string &shown, std::vector<std::size_t> &breaks);
std::string_view breakLongRunsPlain(std::string_view utf8, std::size_t longest, std::size_t &run,
    std::string &shown, std::vector<std::size_t> &breaks);

} // namespace quendo
