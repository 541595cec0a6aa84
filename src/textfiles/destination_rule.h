#pragma once
// The destination proposed for a source, counted in characters: the source path without its
// last 4 characters, then "_New.", then the last 3 characters of the path field's text. So
// a.txt gives a_New.txt; a path shorter than 4 characters contributes nothing to the first
// piece.
#include <string>
#include <string_view>

namespace quendo {

std::u32string destinationFor(std::u32string_view sourcePath, std::u32string_view pathField);

} // namespace quendo
