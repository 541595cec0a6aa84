// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/messages.h"
#include "cli/messages.h"
#include "textfiles/file_messages.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace quendo::messages;
// The remedies that each program gives in its own words.
using quendo::cli::text::kGiveAnotherDestination;
using quendo::text::kChooseAnotherDestination;

TEST(FileMessages, NameTheFileAndTheReason)
{
    struct Case
    {
        std::string shown, expected;
    };
    const Case cases[] = {
        { cannotOpenSource("a.txt", ENOENT),
            "Impossibile aprire il file di origine «a.txt»: il file o la cartella non esiste." },
        { cannotReadSource("a.txt", EIO, kNothingWritten),
            "Impossibile leggere il file di origine «a.txt»: errore di lettura o scrittura sul "
            "dispositivo. Nessun file è stato scritto." },
        { cannotReadSource("a.txt", EISDIR, ""),
            "Impossibile leggere il file di origine «a.txt»: è una cartella, non un file." },
        { cannotWriteDestination("/dev/full", ENOSPC),
            "Impossibile scrivere il file di destinazione «/dev/full»: spazio esaurito sul disco. "
            "Il file di destinazione non è stato modificato." },
        { cannotAppendDestination("b.txt", 12, EFBIG),
            "Impossibile scrivere il file di destinazione «b.txt» alla riga 12: il file supera la "
            "dimensione massima consentita. Le righe precedenti sono state conservate." },
        { cannotWriteStdout(EPIPE),
            "Impossibile scrivere sull'uscita standard: il ricevente ha chiuso il canale." },
        { destinationIsSource("a.txt", kChooseAnotherDestination),
            "Il file di destinazione «a.txt» è il file di origine stesso: scegliere un altro "
            "file di destinazione." },
        { destinationIsSource("a.txt", kGiveAnotherDestination),
            "Il file di destinazione «a.txt» è il file di origine stesso: indicare un altro file "
            "di destinazione con -o." },
        { destinationIsAnotherSource("a_New.txt", kGiveAnotherDestination),
            "Il file di destinazione «a_New.txt» è anche uno dei file di origine: indicare un "
            "altro file di destinazione con -o." },
        // Control characters, which a terminal would obey, are shown as escapes; other
        // characters as they are.
        { cannotOpenSource("a\x1b]0;x\x07\nb\tc\r\x7f\xc2\x9b\xc2\xa0è.txt", ENOENT),
            "Impossibile aprire il file di origine "
            "«a\\x1B]0;x\\x07\\nb\\tc\\r\\x7F\\xC2\\x9B\xc2\xa0è.txt»: "
            "il file o la cartella non esiste." },
        // A path is shown as given, marks and quotes included.
        { cannotOpenSource("100%1 «x» %2.txt", EACCES),
            "Impossibile aprire il file di origine «100%1 «x» %2.txt»: permesso negato." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

// A byte that is no part of a UTF-8 character would show as U+FFFD, which another name may
// hold: it is shown as its value, as control characters are; whole characters as they are.
TEST(FileMessages, BytesThatAreNoPartOfACharacterAreShownAsTheirValues)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "caf\xE9.txt", "caf\\xE9.txt" },
        { "caf\xEF\xBF\xBD.txt", "caf\xEF\xBF\xBD.txt" },
        { "citt\xC3\xA0 \xC3", "citt\xC3\xA0 \\xC3" },
        { "\xE2\x82.txt", "\\xE2\\x82.txt" },
        { "\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80",
            "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80" },
        { "\x80\xF0\x9F\x98\x80", "\\x80\xF0\x9F\x98\x80" },
    };
    for (const auto &[name, shown] : cases)
        EXPECT_EQ(quoted(name), "«" + std::string(shown) + "»") << name;
}

TEST(FileMessages, TooLargeToShowRoundsToWholeMb)
{
    constexpr std::uint64_t kMb = 1024 * 1024;
    struct Case
    {
        std::uint64_t size;
        const char *shownMb;
    };
    const Case cases[] = {
        { 3072 * kMb, "3072" },
        { 2 * kMb + kMb / 2 - 1, "2" },
        { 2 * kMb + kMb / 2, "3" },
        { 0, "0" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(tooLargeToShow("big.txt", c.size, 1024 * kMb),
            std::string("Il file di origine «big.txt» è troppo grande per essere mostrato: ")
                + c.shownMb
                + " MB, mentre la finestra ne può mostrare al massimo 1024 MB. Per file di "
                  "queste dimensioni si può usare quendo-cli.")
            << c.size;
}

// Whatever the system says, the reason is in Italian: never the system's English text, and
// for what the program can meet while opening, reading, writing, syncing and replacing files,
// words of its own rather than a bare code.
TEST(FileMessages, EveryReasonIsInItalian)
{
    for (int error = 1; error < 134; ++error) {
        SCOPED_TRACE(error);
        const std::string reason = quendo::reasonText(error);
        EXPECT_EQ(reason.find(std::strerror(error)), std::string::npos) << reason;
    }
    const int met[] = { EPERM, ENOENT, EINTR, EIO, ENXIO, EBADF, EAGAIN, ENOMEM, EACCES, EFAULT,
        EBUSY, EEXIST, EXDEV, ENODEV, ENOTDIR, EISDIR, EINVAL, ENFILE, EMFILE, ENOTTY, ETXTBSY,
        EFBIG, ENOSPC, ESPIPE, EROFS, EMLINK, EPIPE, ERANGE, E2BIG, ENAMETOOLONG, ENOLCK, ENOSYS,
        ENOTEMPTY, ELOOP, ENODATA, EOVERFLOW, EILSEQ, EOPNOTSUPP, ENOBUFS, ETIMEDOUT, ENOTCONN,
        ECONNRESET, ESTALE, EDQUOT, ENOMEDIUM, ECANCELED, ENOKEY, EUCLEAN, EREMOTEIO };
    for (const int error : met) {
        SCOPED_TRACE(error);
        const std::string reason = quendo::reasonText(error);
        EXPECT_EQ(reason.find("errore di sistema"), std::string::npos) << reason;
        EXPECT_EQ(reason.find(std::to_string(error)), std::string::npos) << reason;
    }
    EXPECT_EQ(quendo::reasonText(ETXTBSY), "il file è un programma in esecuzione");
    EXPECT_EQ(quendo::reasonText(EBUSY),
        "il file è in uso dal sistema (per esempio vi è montato sopra un altro file)");
    EXPECT_EQ(quendo::reasonText(EHWPOISON), "errore di sistema imprevisto (codice 133)");
}

TEST(FileMessages, AFolderThatRefusesTheNewFileIsNamed)
{
    EXPECT_EQ(cannotWriteDestination("d/a.txt", EACCES, "d"),
        "Impossibile scrivere il file di destinazione «d/a.txt»: la cartella «d» non permette di "
        "creare il nuovo file che deve sostituirlo. Il file di destinazione non è stato "
        "modificato.");
}
