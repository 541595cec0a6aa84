#include "textfiles/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace quendo {

bool writeAll(int fd, std::string_view bytes, std::size_t &written, int &error)
{
    written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace quendo
