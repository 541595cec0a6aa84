// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/messages.h"

#include "cli/options.h"
#include "jobs/typed_input.h"
#include "textfiles/utf8.h"

#include <algorithm>
#include <cstdio>

namespace quendo::cli::text {

using messages::quoted;

namespace {

// The names with ", " between them and last before the final one: "a, b e c".
std::string listed(const std::vector<std::string> &names, std::string_view last)
{
    // No names give an empty string and a single name stands alone, without any separator.
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before a name, so the test for the final name picks last ahead of the
        // comma: two names give "a e b", with no comma at all. The spaces around the word belong
        // to last, which callers pass as " e " or " o ".
        if (i > 0)
            text += i + 1 == names.size() ? last : std::string_view(", ");
        text += names[i];
    }
    return text;
}

// The command-line names of the operations offered for which keep is true, in the help's
// order, listed.
template<class Keep> std::string operationsWhere(Keep keep, std::string_view last = " e ")
{
    // The names are copied into strings in the order of cliOperations, and keep sees the whole
    // row, so a caller can select by any property of the operation. A new row in that table
    // reaches the help and the error messages without a change here.
    std::vector<std::string> names;
    for (const OperationRow *row : cliOperations())
        if (keep(*row))
            names.emplace_back(row->cliName);
    return listed(names, last);
}

// The names that -e takes beside auto, listed.
std::string encodingChoices()
{
    std::vector<std::string> names;
    for (const EncodingName &named : kEncodingNames)
        names.emplace_back(named.name);
    return listed(names, " o ");
}

// With true, lists the operations whose write mode is Append; with false, those with any other
// mode, so the two lists together cover every operation offered. The help relies on this when it
// explains what happens to the destination.
std::string appending(bool appends)
{
    return operationsWhere(
        [appends](const OperationRow &row) { return (row.write == WriteMode::Append) == appends; });
}

// Uses the same row test as operationLines, so the operations named beside an option in the help
// agree with the options marked as required beside each operation.
std::string asking(Input input)
{
    return operationsWhere([input](const OperationRow &row) { return row.asks(input); });
}

// last is a parameter because the sentences differ: unknownOperation wants plain commas
// throughout, missingOperation wants " o " before the final name.
std::string allOperations(std::string_view last)
{
    return operationsWhere([](const OperationRow &) { return true; }, last);
}

// One line an operation: its name, what it does and the options it cannot do without.
std::string operationLines()
{
    std::string lines;
    for (const OperationRow *row : cliOperations()) {
        std::string line = "  " + std::string(row->cliName);
        // Pads to column 12 so that the summaries line up, but keeps at least one space after a
        // long name. "  unix" has 6 characters and grows to 12; a name of 10 letters makes 12 with
        // its indent and grows to 13, pushing its summary one column to the right.
        line.resize(std::max<std::size_t>(line.size() + 1, 12), ' ');
        line += row->cliSummary;
        std::vector<std::string> required;
        // The braces build a two-character string, the dash and the letter, such as "-t". The
        // order is that of kInputOptions, whatever the operation.
        for (const InputOption &option : kInputOptions)
            if (row->asks(option.input))
                required.push_back({ '-', option.letter });
        // An operation that needs no input gets no parenthesis; one that asks for -f and -r gets "
        // (richiede -f e -r)".
        if (!required.empty())
            line += " (richiede " + listed(required, " e ") + ")";
        lines += line + "\n";
    }
    return lines;
}

} // namespace

// The fixed text is cut wherever a list of operations or encodings belongs, and the lists are made
// from the tables at each call. The text ends with its own newline, since main writes it with
// fputs, which adds none.
std::string help()
{
    // A raw literal ends at the first closing parenthesis followed by a double quote. Quotes and
    // line breaks can therefore stand in the text as they are, but that pair cannot. Where a list
    // sits in parentheses, the opening one is the last character of one literal and the closing
    // one is the first character of the next; both must stay when a line is edited. The bounds 2
    // and 32767 are typed here and again in lengthRefused, so a change of range has to touch both.
    return R"(Uso: quendo-cli OPERAZIONE [OPZIONI] ORIGINE...

Riscrive file di testo (in UTF-8 o in Windows-1252) come le operazioni della finestra di Quendo.
Ogni ORIGINE ha il proprio file di destinazione: senza -o è quello che propone la finestra
(a.txt dà a_New.txt, accanto all'origine). L'origine non viene mai modificata.
Con ORIGINE "-" si legge l'ingresso standard (serve -o); "-o -" scrive sull'uscita standard.

Una riga finisce a ogni CR o CR LF; un LF da solo è un carattere come gli altri. Così un file
con le fini riga di Unix (solo LF) è una sola riga finché l'operazione unix non ne ha fatto
righe di Windows: unix trasforma ogni LF in CR LF, e quindi in un file che ha già CR LF ogni
fine riga diventa CR CR LF.

Operazioni:
)" + operationLines()
        + R"(
Opzioni:
  -t, --terminator=C    il carattere terminatore ()"
        + asking(kTerminator) + R"(); gli spazi attorno sono ignorati
  -n, --length=N        la lunghezza delle righe, da 2 a 32767 ()"
        + asking(kLength) + R"()
  -f, --find=TESTO      il testo da cercare ()"
        + asking(kFind) + R"(); può essere vuoto
  -r, --replace=TESTO   il testo che lo sostituisce ()"
        + asking(kReplacement) + R"(); può essere vuoto
  -e, --encoding=COD    la codifica delle origini: auto (predefinita), )"
        + encodingChoices() + R"(
  -o, --output=DEST     il file di destinazione (con una sola ORIGINE)
      --truncate        )"
        + appending(true) + R"(: svuota prima la destinazione
  -q, --quiet           non scrive "Linee analizzate" né il riepilogo finale
  -j, --jobs=N          lavora N origini alla volta (predefinito: una per processore)
  -h, --help            mostra questo aiuto ed esce
  -V, --version         mostra la versione ed esce

Le opzioni lunghe si possono abbreviare finché restano univoche (--len per --length).
Con più ORIGINI i messaggi di ciascuna restano insieme e nell'ordine delle origini, qualunque
sia N; su un terminale una barra mostra i file fatti e i byte letti, e alla fine un
riepilogo dice quanti file sono stati fatti, rifiutati e non riusciti. Origini che hanno la
stessa destinazione vengono lavorate una dopo l'altra.

)" + appending(false)
        + R"( riscrivono tutta la destinazione, e solo a lavoro finito: se qualcosa
va storto, il file di destinazione resta com'era.
)" + appending(true)
        + R"(, come nella finestra, AGGIUNGONO le righe in fondo a una destinazione
esistente, che conserva il contenuto precedente; se una scrittura fallisce restano le righe
intere scritte fino a quel punto. Con --truncate la destinazione viene invece riscritta da
capo, anch'essa solo a lavoro finito.

Le righe lette da )"
        + appending(true) + R"( finiscono a ogni CR (un LF subito dopo fa parte della
fine riga); replace conta le righe in cui il testo compare senza distinguere le maiuscole e
sostituisce solo quello scritto esattamente così.

Con auto la codifica di ogni origine si decide dai suoi byte, come nella finestra: UTF-8
quando sono UTF-8 valido e contengono almeno un carattere oltre l'ASCII o iniziano con il
segno BOM; Windows-1252 altrimenti (un file di soli caratteri ASCII dà lo stesso risultato
in entrambe). L'ingresso standard si decide dal suo primo MiB. In UTF-8 i caratteri si
contano come caratteri: fixlen non spezza mai un carattere, il terminatore è un carattere,
replace ignora le maiuscole di ogni alfabeto; il BOM resta in testa alla destinazione
scritta da capo e non viene ripetuto in fondo a una destinazione esistente. Le origini in
UTF-16 (LE o BE) si riconoscono dal BOM o, senza, dai byte zero del testo con le fini riga
come unità intere; si leggono per caratteri come l'UTF-8 e la destinazione si scrive in
UTF-16, con il BOM in testa alle stesse condizioni. Le origini in UTF-32 vengono rifiutate;
con -e utf-8 o -e windows-1252 le origini in UTF-16 o UTF-32 vengono rifiutate.
I testi delle opzioni sono in UTF-8; per un'origine in Windows-1252 vengono convertiti, e un
carattere che quella codifica non può rappresentare viene rifiutato.

Stato d'uscita: 0 riuscito; 1 dati rifiutati o uso errato, prima di toccare qualsiasi file;
2 un file che non si è potuto leggere o scrivere, o una destinazione rifiutata perché è
l'origine stessa o un'altra delle origini (gli altri file vengono comunque elaborati).
)";
}

// Has no newline or program name: main prints it on a line of its own, after the message, when the
// refusal is a usage error.
std::string usageHint()
{
    return "Provare «quendo-cli --help» per maggiori informazioni.";
}

std::string unknownOperation(std::string_view name)
{
    return "operazione sconosciuta " + quoted(name) + " (possibili: " + allOperations(", ") + ").";
}

std::string unknownEncoding(std::string_view name)
{
    // These names are written out by hand, while the help takes its list from kEncodingNames, so a
    // change to that table does not reach this sentence.
    return "codifica sconosciuta " + quoted(name)
        + " (possibili: auto, utf-8, windows-1252). Per l'UTF-16: utf-16le, utf-16be.";
}

std::string unknownOption(std::string_view option)
{
    return "opzione sconosciuta " + quoted(option) + ".";
}

std::string ambiguousOption(std::string_view option, const std::vector<std::string> &candidates)
{
    std::string names;
    // Unlike listed, this puts a comma before the final candidate too. An empty names marks the
    // first pass, which needs no separator.
    for (const std::string &c : candidates)
        names += (names.empty() ? "" : ", ") + c;
    return "l'opzione " + quoted(option) + " è ambigua: può essere " + names + ".";
}

std::string missingValue(std::string_view option)
{
    return "l'opzione " + quoted(option) + " richiede un valore.";
}

std::string unexpectedValue(std::string_view option)
{
    return "l'opzione " + quoted(option) + " non accetta un valore.";
}

// Takes the option first and the operation second, the reverse of missingOption. Both are string
// views, so swapped arguments would compile and give a wrong sentence.
std::string optionNotFor(std::string_view option, std::string_view operation)
{
    return "l'opzione " + quoted(option) + " non vale per l'operazione " + quoted(operation) + ".";
}

std::string missingOption(std::string_view operation, std::string_view option)
{
    return "l'operazione " + quoted(operation) + " richiede l'opzione " + quoted(option) + ".";
}

std::string missingOperation()
{
    return "manca l'operazione (" + allOperations(" o ") + ").";
}

std::string missingSource()
{
    return "manca il file di origine.";
}

std::string outputNeedsOneSource()
{
    return "l'opzione «-o» vale con una sola origine.";
}

std::string stdinNeedsOutput()
{
    return "l'origine «-» (ingresso standard) richiede l'opzione «-o».";
}

std::string notUtf8(std::string_view option)
{
    // An empty option means that the text belongs to no option, and the sentence then stands
    // without the "option: " prefix.
    return option.empty() ? std::string("il testo non è UTF-8 valido.")
                          : std::string(option) + ": il testo non è UTF-8 valido.";
}

std::string terminatorRefused(std::string_view option, std::string_view typed)
{
    // The first sentence is particular to the command line; the second is the constant that the
    // window shows for the same refusal, so editing it changes both programs.
    return std::string(option)
        + ": il terminatore deve essere un solo carattere (gli spazi attorno "
        + "non contano), non " + quoted(typed) + ". " + std::string(messages::kTerminatorRefused);
}

std::string lengthRefused(std::string_view option, std::string_view typed)
{
    // typed is repeated as the user gave it, not as a parsed number, so the message also serves
    // for text that is no number.
    return std::string(option) + ": la lunghezza deve essere fra 2 e 32767, non " + quoted(typed)
        + ". " + std::string(messages::kLengthRefused);
}

std::string jobsRefused(std::string_view option, std::string_view typed)
{
    // The upper bound comes from kMaxJobs, so this sentence follows a change of the limit by
    // itself.
    return std::string(option) + ": il numero di lavori deve essere fra 1 e "
        + std::to_string(kMaxJobs) + ", non " + quoted(typed) + ".";
}

std::string batchSummary(std::size_t done, std::size_t refused, std::size_t failed)
{
    // runSources leaves skipped sources out of all three counts, and BatchView::summary adds the
    // program name and the newline.
    return "file fatti: " + std::to_string(done) + ", rifiutati: " + std::to_string(refused)
        + ", non riusciti: " + std::to_string(failed) + ".";
}

std::string unencodable(std::string_view option, std::string_view typed, char32_t character)
{
    char code[16];
    // At least four hexadecimal digits, more where needed: U+0416, U+1F600. Even eight digits with
    // "U+" and the final zero take 11 of the 16 bytes. The cast gives %X the unsigned int it
    // expects.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    // The view covers the single parameter, which lives until the call returns, so no string has
    // to be made for encodeUtf8.
    return std::string(option) + ": il testo " + quoted(typed) + " contiene il carattere "
        + quoted(encodeUtf8(std::u32string_view(&character, 1))) + " (" + code
        + "), che la codifica dei file (Windows-1252) non può rappresentare.";
}

std::string noDestination()
{
    // The sentence is shared with the window and only its closing advice differs: the window
    // passes kWriteThePathInTheField, since it has a field and not an option.
    return messages::noDestination(kGiveThePathAfterO);
}

std::string destinationIsSource(std::string_view path)
{
    return messages::destinationIsSource(path, kGiveAnotherDestination);
}

std::string destinationIsAnotherSource(std::string_view path)
{
    return messages::destinationIsAnotherSource(path, kGiveAnotherDestination);
}

// Serves a batch in which two sources reach one replaced destination. With a.txt given twice, the
// first run succeeds and the second is refused before it starts: source and earlier are then both
// a.txt. The three views have the same type, so their order must be watched at the call.
// runSources adds the program name and the newline.
std::string destinationWrittenAlready(
    std::string_view source, std::string_view destination, std::string_view earlier)
{
    return "Il file di origine " + quoted(source) + " non è stato elaborato: il suo file di "
        + "destinazione " + quoted(destination) + " contiene già il risultato di " + quoted(earlier)
        + ", elaborato in questa stessa chiamata, che sarebbe sostituito: "
        + std::string(kGiveAnotherDestination);
}

} // namespace quendo::cli::text
