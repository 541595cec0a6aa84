// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What went wrong with a file; textfiles/file_messages.h says it to the user.
#include <string>

namespace quendo {

struct FileError
{
    std::string path; // as given, in the file system's encoding
    int error = 0; // errno, or one of the failures below
    // An appended file ends with part of a record that could not be cut: another program
    // wrote to the file after it.
    bool partialRecordLeft = false;
    // Not empty when the file could not be replaced because its folder, named here, did not
    // let the new file be made beside it.
    std::string folder;
};

// Failures that no errno names, below zero.
inline constexpr int kNoReader = -1; // a FIFO that no program has open for reading

// What opening a FIFO that no program reads does. The command line waits for a reader, as a
// shell's redirection does; the window, which could take no events meanwhile, fails at once
// with kNoReader.
enum class FifoOpen { WaitForReader, FailWithoutReader };

} // namespace quendo
