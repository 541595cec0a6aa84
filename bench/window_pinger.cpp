// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures from outside how long an X window goes without handling its events, as the desktop
// does when it decides that a window is not responding: a _NET_WM_PING every 5 ms, and the
// longest round trip of a phase is the longest time the window left its events waiting.
//   window_pinger WINDOW_ID
// Commands on standard input, one a line:
//   idle         the cursor shown now is the one of a window at rest
//   begin        a phase starts now
//   end          the phase ends now
//   mark         the moment the user acts (a key), for end-on-map
//   end-on-map   the phase ends when a top-level window (a menu, a box) is first shown after
//                the mark (or after this command, without a mark)
//   end-on-idle  the phase ends when the cursor, once changed, is back to the one at rest
// Each phase ending prints one line:
//   seconds=S longest_ms=G longest_at=T over_50ms=K pings=N maps=M
// where T is when the longest wait began (seconds of CLOCK_MONOTONIC, the clock profilers can
// stamp their samples with) and M counts the top-level windows shown during the phase (before
// the one that ended it); K counts the separate waits longer than 50 ms.
// Refuses, with exit status 1, a window that does not take part in the ping protocol.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kInterval = std::chrono::milliseconds(5);

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

bool takesPings(Display *display, Window window)
{
    Atom *protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const bool found = std::find(protocols, protocols + count, ping) != protocols + count;
    XFree(protocols);
    return found;
}

// The window is gone (the program ended): nothing is left to measure.
int windowGone(Display *, XErrorEvent *error)
{
    if (error->error_code == BadWindow)
        std::exit(0);
    return 0;
}

enum class Ending { OnCommand, OnMap, OnIdle };

struct Phase
{
    bool open = false;
    Ending ending = Ending::OnCommand;
    Clock::time_point start;
    Clock::duration longest {};
    Clock::time_point longestFrom;
    int over50 = 0;
    Clock::time_point over50Until;
    int pings = 0;
    int maps = 0;
    bool cursorChanged = false;
    bool marked = false;
    // When the ending came before the command that asks for it.
    std::optional<Clock::time_point> mappedAfterMark, backToIdle;

    void wait(Clock::time_point from, Clock::time_point to)
    {
        if (to - from > std::chrono::milliseconds(50) && from >= over50Until) {
            ++over50;
            over50Until = to;
        }
        if (to - from > longest) {
            longest = to - from;
            longestFrom = from;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s ID_FINESTRA\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "nessun server X\n");
        return 2;
    }
    if (!takesPings(display, window)) {
        std::fprintf(stderr, "la finestra 0x%lx non annuncia _NET_WM_PING\n", window);
        return 1;
    }
    int fixesEvent = 0, fixesError = 0;
    if (!XFixesQueryExtension(display, &fixesEvent, &fixesError)) {
        std::fprintf(stderr, "il server X non ha XFIXES\n");
        return 2;
    }
    XSetErrorHandler(windowGone);
    const Window root = DefaultRootWindow(display);
    // The answer to a ping goes to those that watch the root window itself (Qt sends it with
    // StructureNotify); the children's maps show boxes and menus.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    XFixesSelectCursorInput(display, root, XFixesDisplayCursorNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    auto currentCursor = [&] {
        unsigned long serial = 0;
        if (XFixesCursorImage *image = XFixesGetCursorImage(display)) {
            serial = image->cursor_serial;
            XFree(image);
        }
        return serial;
    };
    unsigned long idleCursor = currentCursor();
    unsigned long shownCursor = idleCursor;
    XFlush(display);

    std::map<unsigned long, Clock::time_point> outstanding;
    unsigned long sequence = 0;
    Phase phase;
    auto now = Clock::now();
    auto nextPing = now;
    std::string input;

    auto finish = [&](Clock::time_point end) {
        // A ping still unanswered counts for as long as it has waited.
        for (const auto &[seq, sent] : outstanding)
            phase.wait(std::max(sent, phase.start), end);
        std::printf("seconds=%.3f longest_ms=%.1f longest_at=%.6f over_50ms=%d pings=%d maps=%d\n",
            std::chrono::duration<double>(end - phase.start).count(), ms(phase.longest),
            std::chrono::duration<double>(phase.longestFrom.time_since_epoch()).count(),
            phase.over50, phase.pings, phase.maps);
        std::fflush(stdout);
        phase = Phase {};
    };
    auto command = [&](const std::string &line) {
        if (line == "idle") {
            idleCursor = shownCursor = currentCursor();
        } else if (line == "begin") {
            phase = Phase {};
            phase.open = true;
            phase.start = Clock::now();
            phase.cursorChanged = shownCursor != idleCursor;
        } else if (line == "end" && phase.open) {
            finish(Clock::now());
        } else if (line == "mark" && phase.open) {
            phase.marked = true;
        } else if (line == "end-on-map" && phase.open) {
            phase.ending = Ending::OnMap;
            if (phase.mappedAfterMark) {
                --phase.maps;
                finish(*phase.mappedAfterMark);
            }
        } else if (line == "end-on-idle" && phase.open) {
            phase.ending = Ending::OnIdle;
            if (phase.backToIdle)
                finish(*phase.backToIdle);
        } else if (line == "quit") {
            std::exit(0);
        }
    };

    for (;;) {
        now = Clock::now();
        if (now >= nextPing) {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            // The timestamp field carries the ping's number; the answer returns it unchanged.
            event.xclient.data.l[1] = long(++sequence);
            event.xclient.data.l[2] = long(window);
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            outstanding.emplace(sequence, now);
            nextPing = now + kInterval;
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const auto at = Clock::now();
            if (event.type == ClientMessage && event.xclient.message_type == protocols
                && Atom(event.xclient.data.l[0]) == ping && event.xclient.window == root) {
                auto found = outstanding.find(static_cast<unsigned long>(event.xclient.data.l[1]));
                if (found != outstanding.end()) {
                    if (phase.open) {
                        phase.wait(std::max(found->second, phase.start), at);
                        ++phase.pings;
                    }
                    outstanding.erase(found);
                }
            } else if (event.type == MapNotify && event.xmap.event == root) {
                if (phase.open && phase.ending == Ending::OnMap)
                    finish(at);
                else if (phase.open) {
                    ++phase.maps;
                    if (phase.marked && !phase.mappedAfterMark)
                        phase.mappedAfterMark = at;
                }
            } else if (event.type == fixesEvent + XFixesCursorNotify) {
                shownCursor = reinterpret_cast<XFixesCursorNotifyEvent *>(&event)->cursor_serial;
                if (phase.open && shownCursor != idleCursor)
                    phase.cursorChanged = true;
                if (phase.open && phase.cursorChanged && shownCursor == idleCursor
                    && !phase.backToIdle) {
                    if (phase.ending == Ending::OnIdle)
                        finish(at);
                    else
                        phase.backToIdle = at;
                }
            }
        }
        const int wait = int(std::max<long>(0,
            std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - Clock::now()).count()
                + 1));
        pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { 0, POLLIN, 0 } };
        if (poll(fds, 2, wait) < 0)
            continue;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t got = read(0, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            input.append(buffer, std::size_t(got));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                command(input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
    }
}
