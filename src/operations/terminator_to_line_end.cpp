#include "operations/terminator_to_line_end.h"

#include <cstring>

namespace quendo {

std::optional<char> terminatorFromEntry(std::string_view entry)
{
    const std::size_t first = entry.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t last = entry.find_last_not_of(' ');
    if (last != first)
        return std::nullopt;
    return entry[first];
}

void TerminatorToLineEndCore::feed(std::string_view in, std::string &out)
{
    if (in.empty())
        return;
    const char *p = in.data();
    const char *const end = p + in.size();
    while (p != end) {
        const char *t
            = static_cast<const char *>(std::memchr(p, m_terminator, std::size_t(end - p)));
        if (!t) {
            out.append(p, std::size_t(end - p));
            break;
        }
        out.append(p, std::size_t(t - p));
        out.append("\r\n", 2);
        ++m_terminators;
        p = t + 1;
    }
    m_steps += static_cast<std::int64_t>(in.size());
    m_last = in.back();
}

} // namespace quendo
