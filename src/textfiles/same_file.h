#pragma once
#include <string>

namespace quendo {

// True when both paths name one existing file (the same path, another spelling, a symbolic or
// a hard link).
bool sameFile(const std::string &a, const std::string &b);

} // namespace quendo
