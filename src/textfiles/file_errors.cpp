/*
 * Turns an errno value into an Italian phrase that says why a file operation failed. The phrases
 * begin in lower case and carry no full stop, so that they can stand inside a longer sentence.
 * Codes that come to the same thing for the user, such as EACCES and EPERM, share one phrase.
 */
#include "textfiles/file_errors.h"

#include <cerrno>
#include <cstring>

namespace quendo {

std::string reasonText(int error)
{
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
    default:
        // A code without a phrase keeps its number and the system's own text. strerror follows the
        // locale, so that text may be in another language than the phrases above.
        return std::string("errore di sistema ") + std::to_string(error) + " ("
            + std::strerror(error) + ")";
    }
}

} // namespace quendo
