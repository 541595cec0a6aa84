#include "operations/unix_to_windows.h"

#include <algorithm>
#include <cstring>

namespace quendo {

void UnixToWindowsCore::feed(std::string_view in, std::string &out)
{
    // Room for the copy and a CR every 16 bytes; grown geometrically so that many small feeds
    // stay linear.
    const std::size_t need = in.size() + in.size() / 16;
    if (out.capacity() - out.size() < need)
        out.reserve(std::max(out.size() + need, 2 * out.capacity()));

    const char *p = in.data();
    const char *const end = p + in.size();
    while (p != end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!lf) {
            out.append(p, std::size_t(end - p));
            break;
        }
        out.append(p, std::size_t(lf - p));
        out.append("\r\n", 2);
        p = lf + 1;
    }
    m_steps += static_cast<std::int64_t>(in.size());
}

} // namespace quendo
