// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/job_outcome.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace quendo;

namespace {

// Builds job outcomes by hand and compares the messages outcomeMessages makes of them, word for
// word, for stops, read failures and write failures. The two helpers supply errno values: one
// makes the error a failed write carries, the other adds a write error to an outcome that already
// has an end of its own.
FileError failed(int error)
{
    FileError e;
    e.error = error;
    return e;
}

// Works on its own copy and leaves the end as it was, so a read failure stays one while also
// carrying a write error.
JobOutcome appended(JobOutcome outcome, int error)
{
    outcome.output = JobOutput::Append;
    outcome.writeError.error = error;
    return outcome;
}

} // namespace

// Each end is told in the same words by both programs; what the destination holds follows.
TEST(JobOutcome, EachEndIsToldWithWhatTheDestinationHolds)
{
    // Read failures quote the first name and write failures the second; standard output is told
    // without either.
    const JobNames names { "a.txt", "b.txt" };
    struct Case
    {
        JobOutcome outcome;
        // In the order told; empty for an outcome left at its defaults.
        std::vector<std::string> told;
    };
    // Three records were kept, so the second message names the line after them: 3 + 1 = 4.
    JobOutcome unclosed = appended(readFailedWith(EIO, JobHolds::Records, 3), ENOSPC);
    unclosed.closeFailed = true;
    // What the destination holds picks the closing sentence: the same EIO ends with "Nessun file è
    // stato scritto." for Nothing, and with no such sentence for Stream.
    const Case cases[] = {
        { JobOutcome {}, {} },
        { stoppedWith(JobHolds::Unchanged),
            { "Operazione interrotta: il file di destinazione non è stato scritto." } },
        { stoppedWith(JobHolds::Records, 3),
            { "Operazione interrotta: 3 linee elaborate. Il file di destinazione contiene le "
              "linee elaborate fino a quel punto." } },
        { readFailedWith(EIO, JobHolds::Nothing),
            { "Impossibile leggere il file di origine «a.txt»: errore di lettura o scrittura sul "
              "dispositivo. Nessun file è stato scritto." } },
        { readFailedWith(EIO, JobHolds::Stream),
            { "Impossibile leggere il file di origine «a.txt»: errore di lettura o scrittura sul "
              "dispositivo." } },
        // The read failure first, then the destination that could not be closed either.
        { unclosed,
            { "Impossibile leggere il file di origine «a.txt»: errore di lettura o scrittura sul "
              "dispositivo. Il file di destinazione contiene le righe lette fino a quel punto.",
                "Impossibile scrivere il file di destinazione «b.txt» alla riga 4: spazio "
                "esaurito sul disco. Le righe precedenti sono state conservate." } },
        { writeFailedWith(JobOutput::Replace, failed(ENOSPC)),
            { "Impossibile scrivere il file di destinazione «b.txt»: spazio esaurito sul disco. "
              "Il file di destinazione non è stato modificato." } },
        { writeFailedWith(JobOutput::Stdout, failed(EPIPE)),
            { "Impossibile scrivere sull'uscita standard: il ricevente ha chiuso il canale." } },
        { writeFailedWith(JobOutput::Stream, failed(EBADF)),
            { "Impossibile scrivere su «b.txt»: il file non è aperto per questa operazione." } },
    };
    // Whole vectors are compared, so a missing, extra or misplaced message fails too.
    for (const Case &c : cases)
        EXPECT_EQ(outcomeMessages(c.outcome, names), c.told);
}
