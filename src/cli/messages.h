// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Every text that the command line prints, in one place; the sentences about files come from
// textfiles/file_messages.h.
#include "textfiles/file_messages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendo::cli::text {

inline constexpr std::string_view kStdin = "ingresso standard";
// What to do with -o when no destination is given, or the one given is refused.
inline constexpr std::string_view kGiveThePathAfterO = "indicarne il percorso dopo -o.";
inline constexpr std::string_view kGiveAnotherDestination
    = "indicare un altro file di destinazione con -o.";

std::string help();
std::string usageHint();

std::string unknownOperation(std::string_view name);
std::string unknownOption(std::string_view option);
std::string unknownEncoding(std::string_view name);
std::string ambiguousOption(std::string_view option, const std::vector<std::string> &candidates);
std::string missingValue(std::string_view option);
std::string unexpectedValue(std::string_view option);
std::string optionNotFor(std::string_view option, std::string_view operation);
std::string missingOption(std::string_view operation, std::string_view option);
std::string missingOperation();
std::string missingSource();
std::string outputNeedsOneSource();
std::string stdinNeedsOutput();
std::string notUtf8(std::string_view option);
// The values out of range, named with the option as typed and what it takes.
std::string terminatorRefused(std::string_view option, std::string_view typed);
std::string lengthRefused(std::string_view option, std::string_view typed);
std::string jobsRefused(std::string_view option, std::string_view typed);
// The end of a batch on a terminal: how many sources were done, refused and failed.
std::string batchSummary(std::size_t done, std::size_t refused, std::size_t failed);
std::string unencodable(std::string_view option, std::string_view typed, char32_t character);

using messages::cannotOpenSource;
using messages::cannotWriteDestination;
using messages::cannotWriteStdout;
using messages::cannotWriteStream;
using messages::wideSourceRefused;
std::string destinationIsSource(std::string_view path);
std::string noDestination();
std::string destinationIsAnotherSource(std::string_view path);
// A later source whose destination holds an earlier source's result of this same call, which it
// would replace.
std::string destinationWrittenAlready(
    std::string_view source, std::string_view destination, std::string_view earlier);

} // namespace quendo::cli::text
