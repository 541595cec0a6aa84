#include "operations/line_numbering.h"

#include <charconv>

namespace quendo {

void LineNumberingCore::beginLine(std::string &out)
{
    ++m_lines;
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, m_lines);
    out.append(digits, result.ptr);
    out.append(":\t", 2);
}

void LineNumberingCore::endLine(std::string &out)
{
    out.append("\r\n", 2);
}

} // namespace quendo
