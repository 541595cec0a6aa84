// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Every write to a destination is a record: the text followed by CR LF.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

inline constexpr std::string_view kRecordEnd = "\r\n";

// The plain way through whole lines: each line of text that a CR or CR LF ends goes to
// line(text, out), then its record end to out and that end's offset to ends. Returns where the
// line that text leaves unended begins.
template<class Line>
std::size_t eachWholeLine(
    std::string_view text, std::string &out, std::vector<std::size_t> &ends, Line &&line)
{
    for (std::size_t at = 0;;) {
        const std::size_t cr = text.find('\r', at);
        if (cr == std::string_view::npos)
            return at;
        line(text.substr(at, cr - at), out);
        out += kRecordEnd;
        ends.push_back(out.size());
        at = cr + 1;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
}

} // namespace quendo
