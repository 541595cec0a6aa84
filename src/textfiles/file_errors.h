#pragma once
// What went wrong with a file; textfiles/file_messages.h says it to the user.
#include <string>

namespace quendo {

struct FileError
{
    std::string path; // as given, in the file system's encoding
    int error = 0; // errno
    // An appended file ends with part of a record that could not be cut: another program
    // wrote to the file after it.
    bool partialRecordLeft = false;
};

} // namespace quendo
