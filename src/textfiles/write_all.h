#pragma once
#include <cstddef>
#include <string_view>

namespace quendo {

// Writes all of bytes to fd, going on after short writes; on failure, written tells how many
// went out and error why (a write that takes nothing counts as a full disk).
bool writeAll(int fd, std::string_view bytes, std::size_t &written, int &error);

} // namespace quendo
