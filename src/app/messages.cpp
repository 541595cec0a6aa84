#include "app/messages.h"

namespace quendo::text {

QString reason(int error)
{
    return QString::fromStdString(reasonText(error));
}

QString cannotOpenSource(const QString &path, int error)
{
    return QStringLiteral("Impossibile aprire il file di origine «%1»: %2.")
        .arg(path, reason(error));
}

QString cannotReadSource(const QString &path, int error)
{
    return QStringLiteral(
        "Impossibile leggere il file di origine «%1»: %2. Nessun file è stato scritto.")
        .arg(path, reason(error));
}

QString tooLargeToShow(const QString &path, std::size_t size, std::size_t limit)
{
    constexpr double kMb = 1024.0 * 1024.0;
    return QStringLiteral("Il file di origine «%1» è troppo grande per essere mostrato: %2 MB, "
                          "mentre la finestra ne può mostrare al massimo %3 MB. Per file di "
                          "queste dimensioni si può usare quendo-cli.")
        .arg(path, QString::number(double(size) / kMb, 'f', 0),
            QString::number(double(limit) / kMb, 'f', 0));
}

QString cannotWriteDestination(const QString &path, int error)
{
    return QStringLiteral("Impossibile scrivere il file di destinazione «%1»: %2. Il file di "
                          "destinazione non è stato modificato.")
        .arg(path, reason(error));
}

QString cannotAppendDestination(const QString &path, qint64 line, int error)
{
    return QStringLiteral("Impossibile scrivere il file di destinazione «%1» alla riga %2: %3. "
                          "Le righe precedenti sono state conservate.")
        .arg(path, QString::number(line), reason(error));
}

QString destinationIsSource(const QString &path)
{
    return QStringLiteral("Il file di destinazione «%1» è il file di origine stesso: scegliere "
                          "un altro file di destinazione.")
        .arg(path);
}

QString unencodable(const QString &typed, char32_t character)
{
    return QStringLiteral("Il testo «%1» contiene il carattere «%2», che la codifica dei file "
                          "(Windows-1252) non può rappresentare.")
        .arg(typed, QString::fromUcs4(&character, 1));
}

QString stoppedAfterLines(qint64 lines)
{
    return QStringLiteral("Operazione interrotta: %1 linee elaborate. Il file di destinazione "
                          "contiene le linee elaborate fino a quel punto.")
        .arg(lines);
}

QString stoppedNothingWritten()
{
    return QStringLiteral("Operazione interrotta: il file di destinazione non è stato scritto.");
}

} // namespace quendo::text
