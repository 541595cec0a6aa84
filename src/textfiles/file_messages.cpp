// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/file_messages.h"

#include "textfiles/file_errors.h"
#include "textfiles/utf8.h"

#include <cerrno>
#include <sys/stat.h>

namespace quendo {

// Gives the reason as a fragment, in lower case and without a full stop: the messages below set it
// after a colon and close the sentence themselves. Accepts errno values and the negative
// kNoReader.
std::string reasonText(int error)
{
    // On Linux some errno names share a value (EAGAIN and EWOULDBLOCK, EOPNOTSUPP and ENOTSUP), so
    // adding the twin of a case already here would not compile.
    switch (error) {
    case ENOENT:
        return "il file o la cartella non esiste";
    case EACCES:
    case EPERM:
        return "permesso negato";
    case EISDIR:
        return "è una cartella, non un file";
    case ENOTDIR:
        return "una parte del percorso non è una cartella";
    case ENOSPC:
        return "spazio esaurito sul disco";
    case EDQUOT:
        return "quota del disco superata";
    case EFBIG:
        return "il file supera la dimensione massima consentita";
    case EROFS:
        return "il disco è di sola lettura";
    case ENAMETOOLONG:
        return "il nome del file è troppo lungo";
    case EIO:
        return "errore di lettura o scrittura sul dispositivo";
    case ELOOP:
        return "troppi collegamenti simbolici nel percorso";
    case EMFILE:
    case ENFILE:
        return "troppi file aperti";
    case ENXIO:
        return "il dispositivo non è disponibile";
    case EINVAL:
        return "il percorso non è valido";
    case EXDEV:
        return "il file non può essere sostituito su un altro disco";
    case EPIPE:
        return "il ricevente ha chiuso il canale";
    case EAGAIN:
        return "il file non è pronto per la lettura";
    case ESPIPE:
        return "il file non permette di tornare all'inizio";
    case EEXIST:
        return "il file esiste già";
    case ENOMEM:
        return "memoria insufficiente";
    case EBADF:
        return "il file non è aperto per questa operazione";
    // Being below zero, this cannot clash with an errno value, which is positive.
    case kNoReader:
        return "nessun programma legge da questa pipe con nome (FIFO)";
    case ETXTBSY:
        return "il file è un programma in esecuzione";
    case EBUSY:
        return "il file è in uso dal sistema (per esempio vi è montato sopra un altro file)";
    case EINTR:
        return "l'operazione è stata interrotta da un segnale";
    case EOVERFLOW:
        return "il file è troppo grande per essere aperto";
    case EOPNOTSUPP:
        return "il disco non permette questa operazione";
    case ENOSYS:
        return "il sistema non permette questa operazione";
    case ENODEV:
        return "il dispositivo non esiste";
    case ENOMEDIUM:
        return "nel dispositivo non c'è alcun supporto";
    case EMLINK:
        return "il file ha troppi collegamenti";
    case ENOTEMPTY:
        return "la cartella non è vuota";
    case EILSEQ:
        return "il nome del file non è accettato dal disco";
    case ESTALE:
        return "il file non è più disponibile sul disco di rete";
    case ETIMEDOUT:
        return "il disco di rete non ha risposto in tempo";
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO:
        return "il collegamento con il disco non è disponibile";
    case ENOLCK:
        return "il file non può essere bloccato";
    case EDEADLK:
        return "il file è bloccato da un altro programma";
    case ENOBUFS:
        return "risorse del sistema insufficienti";
    case EFAULT:
        return "indirizzo di memoria non valido";
    case ENOTTY:
        return "il file non permette questa operazione";
    case E2BIG:
    case ERANGE:
        return "un valore è fuori dai limiti ammessi";
    case ENODATA:
        return "il dato richiesto non c'è";
    case EUCLEAN:
        return "il disco è danneggiato";
    case ENOKEY:
    case EKEYEXPIRED:
    case EKEYREVOKED:
    case EKEYREJECTED:
        return "la chiave per leggere la cartella cifrata non è disponibile";
    case ECANCELED:
        return "l'operazione è stata annullata";
    case EDESTADDRREQ:
    case ENOTSOCK:
        return "il file non è un canale di questo tipo";
    default:
        break;
    }
    // The number is the one clue left to the cause, so it stays in the text.
    return "errore di sistema imprevisto (codice " + std::to_string(error) + ")";
}

namespace messages {

// Makes a file name fit to show on one line: whole printable characters are copied, while control
// characters and bytes that are not UTF-8 become visible escapes. The result is for display, not
// for opening the file: a backslash in the name is copied as it is, so an escape cannot be told
// from the same characters in the name.
std::string shownName(std::string_view name)
{
    std::string shown;
    shown.reserve(name.size());
    const auto *bytes = reinterpret_cast<const unsigned char *>(name.data());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the comparison with
        // 0x20 below.
        const auto byte = static_cast<unsigned char>(name[i]);
        // The C1 controls in UTF-8, U+0080 to U+009F, which terminals obey too.
        const bool c1 = byte == 0xC2 && i + 1 < name.size()
            && static_cast<unsigned char>(name[i + 1]) >= 0x80
            && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        // C1 controls have to be kept out here by name: C2 80 to C2 9F are well-formed UTF-8 and
        // would otherwise be copied as characters.
        if (byte >= 0x20 && byte != 0x7F && !c1) {
            // A byte that is no part of a UTF-8 character would show as another character.
            const std::size_t length
                = byte < 0x80 ? 1 : utf8ValidLength(bytes + i, bytes + name.size());
            // With a length of 0 the byte falls through to the hex escape alone, and the byte
            // after it is judged afresh.
            if (length > 0) {
                shown.append(name.substr(i, length));
                // The loop adds the last step itself: for é (C3 A9) length is 2, i moves by 1 here
                // and by 1 in the loop header.
                i += length - 1;
                continue;
            }
        }
        // Each continue goes on with the for loop, past the hex escape below.
        switch (byte) {
        case '\t':
            shown += "\\t";
            continue;
        case '\n':
            shown += "\\n";
            continue;
        case '\r':
            shown += "\\r";
            continue;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        // A C1 control takes both its bytes at once, so C2 85 shows as \xC2\x85; anything else
        // here is a single byte, so an escape character shows as \x1B.
        const std::size_t count = c1 ? 2 : 1;
        for (const char c : name.substr(i, count)) {
            const auto b = static_cast<unsigned char>(c);
            shown += "\\x";
            shown += kHex[b >> 4];
            shown += kHex[b & 15];
        }
        i += count - 1;
    }
    return shown;
}

// The messages below pass their paths through here, so a line break or a terminal sequence in a
// file name cannot alter how the message shows.
std::string quoted(std::string_view s)
{
    return "«" + shownName(s) + "»";
}

namespace {

// An empty after adds nothing, not even the separating space.
std::string withAfter(std::string sentence, std::string_view after)
{
    if (!after.empty())
        sentence.append(" ").append(after);
    return sentence;
}

// Expects the type bits alone (st_mode & S_IFMT): with permission bits still set no case would
// match. The phrases carry their article because they follow "è" in the sentence.
std::string_view kindOf(unsigned fileType)
{
    switch (fileType) {
    case S_IFCHR:
    case S_IFBLK:
        return "un dispositivo";
    case S_IFIFO:
        return "una pipe con nome (FIFO)";
    case S_IFSOCK:
        return "un socket";
    default:
        return "un file speciale";
    }
}

} // namespace

std::string cannotOpenSource(std::string_view path, int error)
{
    return "Impossibile aprire il file di origine " + quoted(path) + ": " + reasonText(error) + ".";
}

std::string cannotReadSource(std::string_view path, int error, std::string_view after)
{
    return withAfter(
        "Impossibile leggere il file di origine " + quoted(path) + ": " + reasonText(error) + ".",
        after);
}

std::string notARegularSource(std::string_view path, unsigned fileType, std::string_view after)
{
    return withAfter("Il file di origine " + quoted(path) + " è " + std::string(kindOf(fileType))
            + ", non un file normale: la finestra apre solo file normali, di dimensione nota. "
              "Per leggere da un dispositivo o da una pipe si può usare quendo-cli.",
        after);
}

std::string outOfMemory(std::string_view path, std::string_view after)
{
    return withAfter(
        "Memoria insufficiente per elaborare il file di origine " + quoted(path) + ".", after);
}

// The singular needs a sentence of its own, because verb, article and noun all change with the
// number.
std::string firstLinesAppended(std::int64_t lines)
{
    if (lines == 1)
        return "Al file di destinazione è stata aggiunta la prima riga.";
    return "Al file di destinazione sono state aggiunte le prime " + std::to_string(lines)
        + " righe.";
}

std::string cannotWriteDestination(std::string_view path, int error, std::string_view folder)
{
    // A named folder takes the place of the errno text altogether: error is then not shown. Both
    // pieces around quoted(folder) belong to that branch, since + binds tighter than ?:.
    const std::string reason = folder.empty() ? reasonText(error)
                                              : "la cartella " + quoted(folder)
            + " non permette di creare il nuovo file che deve sostituirlo";
    return "Impossibile scrivere il file di destinazione " + quoted(path) + ": " + reason + ". "
        + std::string(kDestinationUnchanged);
}

std::string cannotAppendDestination(
    std::string_view path, std::int64_t line, int error, bool partialRecordLeft)
{
    // The sentence stays open here, so that the clause about the partial line can follow; the full
    // stop comes at the return.
    std::string text = "Impossibile scrivere il file di destinazione " + quoted(path)
        + " alla riga " + std::to_string(line) + ": " + reasonText(error)
        + ". Le righe precedenti sono state conservate";
    if (partialRecordLeft)
        text += ", ma nel file resta una parte della riga " + std::to_string(line)
            + ", perché un altro programma vi ha scritto nel frattempo";
    return text + ".";
}

std::string cannotWriteStdout(int error)
{
    return "Impossibile scrivere sull'uscita standard: " + reasonText(error) + ".";
}

// Unlike cannotWriteDestination, this says nothing about earlier content being unchanged.
std::string cannotWriteStream(std::string_view path, int error)
{
    return "Impossibile scrivere su " + quoted(path) + ": " + reasonText(error) + ".";
}

// remedy ends the sentence, so it has to bring its own punctuation; the same holds for the two
// messages about a destination that is a source.
std::string noDestination(std::string_view remedy)
{
    return "Nessun file di destinazione indicato: " + std::string(remedy);
}

std::string destinationIsSource(std::string_view path, std::string_view remedy)
{
    return "Il file di destinazione " + quoted(path)
        + " è il file di origine stesso: " + std::string(remedy);
}

// encoding goes into the text as it is, without quoting or escaping, so it should be a plain name
// such as "UTF-16 LE".
std::string wideSourceRefused(std::string_view path, std::string_view encoding)
{
    return "Il file di origine " + quoted(path) + " è codificato in " + std::string(encoding)
        + ": le operazioni lo rovinerebbero, perché leggono solo testo in UTF-8 o in "
          "Windows-1252. "
        + std::string(kNothingWritten);
}

// Fits only a run whose finished lines are already in the destination, as the text promises;
// stoppedNothingWritten is for a run that left the destination unwritten.
std::string stoppedAfterLines(std::int64_t lines)
{
    return "Operazione interrotta: " + std::to_string(lines)
        + " linee elaborate. Il file di destinazione contiene le linee elaborate fino a quel "
          "punto.";
}

std::string stoppedNothingWritten()
{
    return "Operazione interrotta: il file di destinazione non è stato scritto.";
}

// For a destination that matches one of several sources; destinationIsSource words the case of the
// source itself.
std::string destinationIsAnotherSource(std::string_view path, std::string_view remedy)
{
    return "Il file di destinazione " + quoted(path)
        + " è anche uno dei file di origine: " + std::string(remedy);
}

} // namespace messages
} // namespace quendo
