// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/destination_check.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quendo {

bool isTheSource(const std::string &source, const SourceChannel &src, std::optional<int> stream,
    const std::optional<FileIdentity> &reached)
{
    // The file opened for reading is the one compared, as it was found at its opening.
    if (source != "-" && !stream)
        return reached && reached == src.identity();
    // A stream is the source only as a regular file: a terminal or a pipe may be both.
    auto regular = [](int fd) {
        struct stat st
        {
        };
        return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    };
    if (source == "-" && !regular(STDIN_FILENO))
        return false;
    if (stream && !regular(*stream))
        return false;
    const std::optional<FileIdentity> read
        = source == "-" ? identityOf(STDIN_FILENO) : src.identity();
    return read && read == (stream ? identityOf(*stream) : reached);
}

DestinationCheck destinationIsNotSource(
    const std::string &destination, const std::string &source, const SourceChannel &src)
{
    if (destination.empty())
        return { DestinationRefusal::NotGiven };
    if (const std::optional<int> fd = descriptorNamed(destination))
        return { DestinationRefusal::Descriptor, *fd };
    // The path is looked at too: a source replaced since it was opened is still the file that
    // the user chose.
    if (isTheSource(source, src, std::nullopt, existingIdentityOf(destination))
        || sameFile(destination, source))
        return { DestinationRefusal::Source };
    return {};
}

} // namespace quendo
