// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Every text that the window shows, in one place; the sentences about files come from
// textfiles/file_messages.h.
#include "jobs/typed_input.h"
#include "textfiles/file_messages.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendo::messages {

// What the window cannot take, and the program that can.
inline constexpr std::string_view kUseTheCommandLine
    = "Per file di queste dimensioni si può usare quendo-cli.";
// size and limit in bytes, shown in whole MB.
std::string tooLargeToShow(std::string_view path, std::uint64_t size, std::uint64_t limit);

} // namespace quendo::messages

namespace quendo::text {

inline const QString kWelcome = QStringLiteral("Benvenuto su\r\nQUENDO 1.5");
inline const QString kHomeDir = QStringLiteral("Home dir: ");
inline const QString kPlaceholder = QStringLiteral("Seleziona un file...");
inline const QString kFilter = QStringLiteral("*.txt");
inline const QString kLines = QStringLiteral(" linee");
inline const QString kNoFile = QStringLiteral("Nessun File selezionato!");
inline const QString kTerminatorPrompt = QStringLiteral("Inserire il carattere terminatore:");
inline const QString kTerminatorRefused = QString::fromUtf8(messages::kTerminatorRefused);
inline const QString kSplitNotDone = QStringLiteral("Funzionalità non completata!");
inline const QString kFindPrompt = QStringLiteral("Trova:");
inline const QString kReplacePrompt = QStringLiteral("Sostituisci con:");
inline const QString kLengthPrompt = QStringLiteral("Inserire il numero di caratteri:");
inline const QString kLengthRefused = QString::fromUtf8(messages::kLengthRefused);
inline const QString kDone = QStringLiteral("Operazione completata!");
inline const QString kLineProgress = QStringLiteral("Replace in corso, riga num: ");
// What to do in the destination field when it names no file, or the source.
inline constexpr std::string_view kWriteThePathInTheField
    = "scriverne il percorso nel campo sotto il righello.";
inline constexpr std::string_view kChooseAnotherDestination
    = "scegliere un altro file di destinazione.";
inline const QString kNoDestination
    = QString::fromStdString(messages::noDestination(kWriteThePathInTheField));
inline const QString kTrue = QStringLiteral("True");

QString reason(int error);
QString cannotOpenSource(const QString &path, int error);
// At a load, which writes nothing.
QString cannotReadSource(const QString &path, int error);
QString tooLargeToShow(const QString &path, std::size_t size, std::size_t limit);
// At a load nothing is said of the destination; at a run, that nothing was written.
QString notARegularSource(const QString &path, unsigned fileType, bool atRun);
// linesAppended: the records that a line-wise run appended before memory ran out; -1 at a load.
QString outOfMemory(const QString &path, qint64 linesAppended);
QString destinationIsSource(const QString &path);
// A destination that names one of the window's own open descriptors (/dev/stdout, /dev/fd/N).
QString destinationIsStream(const QString &path, int fd);
QString wideSourceRefused(const QString &path, std::string_view encoding);
// A source whose name, as bytes, is not UTF-8: the window's text of it would name another file.
QString nameNotUtf8(const std::string &path);
QString unencodable(const QString &typed, char32_t character);

} // namespace quendo::text
