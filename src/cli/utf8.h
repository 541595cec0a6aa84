#pragma once
// The command line's text is UTF-8; paths are bytes that are usually UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace quendo::cli {

// Nullopt when bytes are not valid UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);

// A path's characters, for rules counted in characters. A byte that is not part of valid UTF-8
// counts as one character and comes back unchanged from encodePath.
std::u32string decodePath(std::string_view path);
std::string encodePath(std::u32string_view path);

} // namespace quendo::cli
