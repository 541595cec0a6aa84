#pragma once
// What went wrong with a file; textfiles/file_messages.h says it to the user.
#include <string>

namespace quendo {

struct FileError
{
    std::string path; // as given, in the file system's encoding
    int error = 0; // errno
};

} // namespace quendo
