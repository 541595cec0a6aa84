// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whether a job may write its destination while it reads its source, checked at every write:
// writing the file being read would change the source.
#include "textfiles/same_file.h"
#include "textfiles/source_channel.h"

#include <optional>
#include <string>

namespace quendo {

// Whether writing the destination would change the source being read. source: its path as
// given ("-" for the standard input); stream: the descriptor that the destination is, if it
// is one; reached: the file that the destination names, if any.
bool isTheSource(const std::string &source, const SourceChannel &src, std::optional<int> stream,
    const std::optional<FileIdentity> &reached);

enum class DestinationRefusal {
    None,
    NotGiven, // the name is empty
    Descriptor, // it names a descriptor of the process (descriptor)
    Source, // it reaches the source, as opened or as its path names it now
};

struct DestinationCheck
{
    DestinationRefusal refusal = DestinationRefusal::None;
    int descriptor = -1;
};

// The check of a destination that is always a file, never a stream: the window's, whose
// descriptors are its own (the display's connection, the source), so that a file behind one
// would be replaced under the program that holds it open.
DestinationCheck destinationIsNotSource(
    const std::string &destination, const std::string &source, const SourceChannel &src);

} // namespace quendo
