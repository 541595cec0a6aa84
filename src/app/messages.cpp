// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/messages.h"

namespace quendo::messages {
namespace {

// Whole MB, a half rounded up, as the window has always shown sizes.
std::string wholeMb(std::uint64_t bytes)
{
    constexpr std::uint64_t kMb = 1024 * 1024;
    // The remainder is compared with half a MB, rather than half a MB being added to bytes, so a
    // value near the top of the range cannot wrap round. 1572864 bytes leave a remainder of 524288
    // and give 1 + 1 = 2; one byte less gives 1, and a size below 524288 shows as 0.
    return std::to_string(bytes / kMb + (bytes % kMb >= kMb / 2 ? 1 : 0));
}

} // namespace

std::string tooLargeToShow(std::string_view path, std::uint64_t size, std::uint64_t limit)
{
    return "Il file di origine " + quoted(path) + " è troppo grande per essere mostrato: "
        + wholeMb(size) + " MB, mentre la finestra ne può mostrare al massimo " + wholeMb(limit)
        + " MB. " + std::string(kUseTheCommandLine);
}

} // namespace quendo::messages

namespace quendo::text {

namespace {

QString shown(const std::string &utf8)
{
    // fromStdString reads the bytes as UTF-8, so text in the code page of the files must not come
    // through here.
    return QString::fromStdString(utf8);
}

} // namespace

QString reason(int error)
{
    return shown(reasonText(error));
}

QString cannotOpenSource(const QString &path, int error)
{
    return shown(messages::cannotOpenSource(path.toStdString(), error));
}

QString cannotReadSource(const QString &path, int error)
{
    return shown(messages::cannotReadSource(path.toStdString(), error, messages::kNothingWritten));
}

QString tooLargeToShow(const QString &path, std::size_t size, std::size_t limit)
{
    return shown(messages::tooLargeToShow(path.toStdString(), size, limit));
}

QString notARegularSource(const QString &path, unsigned fileType, bool atRun)
{
    return shown(messages::notARegularSource(
        path.toStdString(), fileType, atRun ? messages::kNothingWritten : std::string_view()));
}

QString outOfMemory(const QString &path, qint64 linesAppended)
{
    // -1 ends the sentence with the advice to use quendo-cli, 0 says that nothing was written, and
    // a positive count such as 3 goes to firstLinesAppended.
    std::string after = linesAppended < 0 ? std::string(messages::kUseTheCommandLine)
        : linesAppended == 0              ? std::string(messages::kNothingWritten)
                                          : messages::firstLinesAppended(linesAppended);
    return shown(messages::outOfMemory(path.toStdString(), after));
}

QString wideSourceRefused(const QString &path, std::string_view encoding)
{
    return shown(messages::wideSourceRefused(path.toStdString(), encoding));
}

// Takes the name as bytes, unlike the functions around it: a QString could not hold bytes that are
// not UTF-8 and give them back unchanged.
QString nameNotUtf8(const std::string &path)
{
    return shown("Il nome del file di origine " + messages::quoted(path)
        + " non è in UTF-8: la finestra non può aprirlo senza rischiare di prendere un altro "
          "file. Si può rinominarlo, oppure usare quendo-cli, che lo legge com'è.");
}

QString destinationIsSource(const QString &path)
{
    return shown(messages::destinationIsSource(path.toStdString(), kChooseAnotherDestination));
}

QString destinationIsStream(const QString &path, int fd)
{
    return shown("Il file di destinazione " + messages::quoted(path.toStdString())
        + " è un flusso già aperto del programma (il descrittore " + std::to_string(fd)
        + "), non un file: " + std::string(kChooseAnotherDestination));
}

QString unencodable(const QString &typed, char32_t character)
{
    // One arg call fills both places in a single pass, so a typed text that itself contains %2
    // stays as typed. fromUcs4 with length 1 turns a character beyond U+FFFF into its surrogate
    // pair.
    return QStringLiteral("Il testo «%1» contiene il carattere «%2», che la codifica dei file "
                          "(Windows-1252) non può rappresentare.")
        .arg(typed, QString::fromUcs4(&character, 1));
}

} // namespace quendo::text
