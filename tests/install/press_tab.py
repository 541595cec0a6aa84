#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Types a command line into an interactive shell on a pseudo-terminal, presses Tab, and prints
# the words that the shell then reads from the line, one a line: what a user gets from Tab.
#   press_tab.py SHELL SETUP LINE
import os
import pty
import select
import sys
import time

shell, setup, line = sys.argv[1:4]
argv = {"bash": ["bash", "--norc", "--noprofile", "-i"], "zsh": ["zsh", "-f", "-i"]}[shell]
pid, fd = pty.fork()
if pid == 0:
    os.execvp(argv[0], argv)

output = b""


def read_until(marker, seconds=10):
    global output
    end = time.time() + seconds
    while marker not in output and time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                output += os.read(fd, 4096)
            except OSError:
                break
    return marker in output


def read_until_quiet(seconds=0.5, longest=10):
    global output
    end = time.time() + longest
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], seconds)
        if not ready:
            return
        try:
            output += os.read(fd, 4096)
        except OSError:
            return


# The prompt is a mark that the typed line cannot hold; each step waits for it.
os.write(fd, b"PS1='@@rea''dy@@ '; PROMPT=$PS1; " + setup.encode() + b"\n")
read_until(b"@@ready@@ ")
output = b""
os.write(fd, b"echo @@\\go@@\n")
read_until(b"@@go@@")
read_until(b"@@ready@@ ")
output = b""
# Tab, then the line's start (Ctrl-A) prefixed by a command that shows each word in brackets.
os.write(fd, line.encode() + b"\t")
read_until_quiet()
os.write(fd, b"\x01printf '<%s>\\n' \r")
read_until(b"@@ready@@ ")
os.write(fd, b"exit\n")
os.waitpid(pid, 0)
for piece in output.replace(b"\r", b"").split(b"\n"):
    if piece.startswith(b"<") and piece.endswith(b">"):
        sys.stdout.write(piece[1:-1].decode("utf-8", "replace") + "\n")
