// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The sentences that tell the user that a file failed and why, for both programs: UTF-8,
// paths as given. Where the programs differ, the caller passes its own tail from below.
#include <cstdint>
#include <string>
#include <string_view>

namespace quendo {

// The reason for an errno value, or for a failure that textfiles/file_errors.h names, in
// Italian, without a final full stop.
std::string reasonText(int error);

namespace messages {

// What became of the destination, said after a read failure.
inline constexpr std::string_view kNothingWritten = "Nessun file è stato scritto.";
inline constexpr std::string_view kDestinationUnchanged
    = "Il file di destinazione non è stato modificato.";
inline constexpr std::string_view kLinesReadKept
    = "Il file di destinazione contiene le righe lette fino a quel punto.";

// A name as a message shows it: control characters, which a terminal would obey (an escape
// sequence, a new line that forges a second message), written as \n, \t, \r or \xHH, and so
// is a byte that is no part of a UTF-8 character, which would show as another character.
std::string shownName(std::string_view name);
// A name or a typed text as the messages show it, between « and ».
std::string quoted(std::string_view s);

std::string cannotOpenSource(std::string_view path, int error);
// after, when not empty, follows as a sentence of its own.
std::string cannotReadSource(std::string_view path, int error, std::string_view after);
// folder, when not empty: the folder that did not let the new file be made (FileError::folder).
std::string cannotWriteDestination(std::string_view path, int error, std::string_view folder = {});
// partialRecordLeft: part of the failing line could not be cut from the file.
std::string cannotAppendDestination(
    std::string_view path, std::int64_t line, int error, bool partialRecordLeft = false);
std::string cannotWriteStdout(int error);
// A stream other than the standard output that the destination names (/dev/stderr, /dev/fd/3).
std::string cannotWriteStream(std::string_view path, int error);
std::string destinationIsSource(std::string_view path, std::string_view remedy);
// An empty destination path.
std::string noDestination(std::string_view remedy);
// A source that is no regular file: fileType holds the S_IFMT bits of its mode.
std::string notARegularSource(std::string_view path, unsigned fileType, std::string_view after);
// A load or a run that needed more memory than there was.
std::string outOfMemory(std::string_view path, std::string_view after);
// What an appended destination holds after a run that ended early: the first lines records.
std::string firstLinesAppended(std::int64_t lines);
// A source in UTF-16 or UTF-32 (encoding names which), which the operations would corrupt.
std::string wideSourceRefused(std::string_view path, std::string_view encoding);
// A run ended by the user or by a signal: the lines whose records the destination holds, or
// nothing written.
std::string stoppedAfterLines(std::int64_t lines);
std::string stoppedNothingWritten();
// The destination is another source of the same call, to be read later or read already.
std::string destinationIsAnotherSource(std::string_view path, std::string_view remedy);

} // namespace messages
} // namespace quendo
