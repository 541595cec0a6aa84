#pragma once
// Line numbering: each line becomes its number (decimal, no padding), ':', TAB, the line, CR LF.
#include <cstdint>
#include <string>
#include <string_view>

namespace quendo {

class LineNumberingCore
{
public:
    // Starts the next line: appends its number, ':' and TAB.
    void beginLine(std::string &out);
    // The next bytes of the line, copied.
    void feedLine(std::string_view part, std::string &out) { out.append(part); }
    // Ends the line: appends the CR LF that ends the numbered text.
    void endLine(std::string &out);
    // Lines begun so far; the number of the current line.
    std::int64_t lines() const { return m_lines; }

private:
    std::int64_t m_lines = 0;
};

} // namespace quendo
