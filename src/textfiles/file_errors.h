#pragma once
// What went wrong with a file, and how to say it to the user.
#include <string>

namespace quendo {

struct FileError
{
    std::string path; // as given, in the file system's encoding
    int error = 0; // errno
};

// The reason for an errno value, in Italian (UTF-8), without a final full stop.
std::string reasonText(int error);

} // namespace quendo
