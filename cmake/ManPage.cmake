# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes an Italian manual page from a program's --help and --version with help2man:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DINCLUDE=... -DOUTPUT=... -P ManPage.cmake
# help2man knows no Italian here (the build has no Italian locale), so its few headings are
# put into Italian afterwards, and the usage line that opens the help becomes the synopsis.
set(ENV{LC_ALL} C.UTF-8)
execute_process(
    COMMAND ${HELP2MAN} --locale=C.UTF-8 --no-info --section=1 --name=${NAME}
            --include=${INCLUDE} ${PROGRAM}
    OUTPUT_VARIABLE page
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()

set(months January February March April May June July August September October November December)
set(mesi gennaio febbraio marzo aprile maggio giugno luglio agosto settembre ottobre novembre dicembre)
foreach(month mese IN ZIP_LISTS months mesi)
    string(REGEX REPLACE "(\n\\.TH [^\n]*)\"${month} " "\\1\"${mese} " page "${page}")
endforeach()
string(REPLACE "\"User Commands\"" "\"Comandi utente\"" page "${page}")
string(REPLACE "\n.SH NAME\n" "\n.SH NOME\n" page "${page}")
string(REGEX REPLACE "\n\\.SH DESCRIPTION\nUso: ([^\n]*)\n(\\.PP\n)?"
       "\n.SH SINTASSI\n\\1\n.SH DESCRIZIONE\n" page "${page}")
string(REPLACE "\n.SH DESCRIPTION\n" "\n.SH DESCRIZIONE\n" page "${page}")
string(REPLACE "\n.SH \"SEE ALSO\"\n" "\n.SH \"VEDERE ANCHE\"\n" page "${page}")
# Sections that the help names end with a colon, which a heading does not carry.
string(REGEX REPLACE "\n\\.SS \"([^\"\n]*):\"\n" "\n.SS \"\\1\"\n" page "${page}")
file(WRITE ${OUTPUT} "${page}")
