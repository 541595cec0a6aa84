// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/unix_to_windows.h"

#include "operations/output_room.h"

namespace quendo {

std::size_t UnixToWindowsCore::outputRoom(std::size_t size)
{
    return lineEndsRoom(size);
}

void UnixToWindowsCore::feed(std::string_view in, std::string &out)
{
    // Needed only as an argument for appendWithLineEnds; the count is dropped on return.
    std::int64_t lineFeeds = 0;
    appendWithLineEnds(in, '\n', out, lineFeeds);
    // Counts input, not output: "a\nb" adds 3 steps though 4 bytes are appended.
    m_steps += static_cast<std::int64_t>(in.size());
}

} // namespace quendo
