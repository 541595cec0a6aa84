// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Unix line ends to Windows line ends: every LF becomes CR LF, every other byte is copied,
// a CR included (so an existing CR LF becomes CR CR LF).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendo {

class UnixToWindowsCore
{
public:
    // Converts the next bytes of the source, appending the result to out.
    void feed(std::string_view in, std::string &out);
    // The most room that the output of a source of size bytes takes while it is made: an
    // output reserved so large never has to move.
    static std::size_t outputRoom(std::size_t size);
    // Ends the source: nothing is owed.
    void finish(std::string &) { }
    // Bytes read so far.
    std::int64_t steps() const { return m_steps; }

private:
    std::int64_t m_steps = 0;
};

} // namespace quendo
