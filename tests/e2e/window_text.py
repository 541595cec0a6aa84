#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

"""Prints what the program's main window shows, as its accessibility interface tells a screen
reader: each text field, each multi-line view and each label, in the window's order, one per
line as KIND: "TEXT" with the text JSON-escaped. Given a kind and a position (1 for the first,
-1 for the last), prints only that one's text.

    window_text.py PID [field|view|label POSITION]
    window_text.py PID active TITLE    (succeeds when that window is the active one)
    window_text.py PID prompt TEXT     (succeeds when the open prompt's entry holds TEXT)
    window_text.py PID focused         (the name of the element that has the keyboard focus)
    window_text.py PID tree            (every element of the main window but unnamed fillers,
                                        indented by depth: role "name" [description] key)
    window_text.py PID do TITLE ROLE NAME ACTION
                                       (does the action of the element of that role and name
                                        in the window titled TITLE, as a screen reader would)
    window_text.py PID box TEXT        (succeeds when the open message box's text holds TEXT)
"""
import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAIN_WINDOW = "Quendo 1.0"
BOX = "Quendo"


def text_of(obj):
    if "Text" not in obj.get_interfaces():
        return ""
    return Atspi.Text.get_text(obj, 0, Atspi.Text.get_character_count(obj))


def walk(obj, out):
    role = obj.get_role()
    if role == Atspi.Role.TEXT:
        multi = obj.get_state_set().contains(Atspi.StateType.MULTI_LINE)
        out.append(("view" if multi else "field", text_of(obj)))
    elif role == Atspi.Role.LABEL:
        out.append(("label", obj.get_name() or ""))
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            walk(child, out)


def describe(obj, depth, out):
    """Lines of the tree under obj, as the tree command prints them."""
    role = obj.get_role_name()
    name = obj.get_name() or ""
    shown = not (role == "filler" and not name)
    if shown:
        line = f"{'  ' * depth}{role} {json.dumps(name, ensure_ascii=False)}"
        description = obj.get_description() or ""
        if description:
            line += f" [{description}]"
        if "Action" in obj.get_interfaces():
            keys = [Atspi.Action.get_key_binding(obj, i) for i in range(Atspi.Action.get_n_actions(obj))]
            keys = [k for k in keys if k]
            if keys:
                line += " " + " ".join(keys)
        out.append(line)
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            describe(child, depth + 1 if shown else depth, out)


def find(obj, role, name):
    if obj.get_role_name() == role and (obj.get_name() or "") == name:
        return obj
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        found = find(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def focused(obj):
    if obj.get_state_set().contains(Atspi.StateType.FOCUSED):
        return obj
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        found = focused(child) if child is not None else None
        if found is not None:
            return found
    return None


def do_action(pid, title, role, name, action):
    for window in windows(pid):
        if window.get_name() != title:
            continue
        target = find(window, role, name)
        if target is None or "Action" not in target.get_interfaces():
            continue
        for i in range(Atspi.Action.get_n_actions(target)):
            # The one call for an action's name that this version of the library has.
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", DeprecationWarning)
                name = Atspi.Action.get_action_name(target, i)
            if name == action:
                Atspi.Action.do_action(target, i)
                return 0
    print(f"no {role} {name!r} with {action!r} in a window {title!r}", file=sys.stderr)
    return 1


def windows(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_process_id() != pid:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None:
                yield window


def box_shows(pid, kind, matches):
    """Whether the open box of the program shows a text of that kind that matches."""
    for window in windows(pid):
        if window.get_name() != BOX:
            continue
        shown = []
        walk(window, shown)
        if any(k == kind and matches(text) for k, text in shown):
            return True
    return False


def main():
    pid = int(sys.argv[1])
    if len(sys.argv) > 3 and sys.argv[2] == "active":
        for window in windows(pid):
            if window.get_name() == sys.argv[3] and window.get_state_set().contains(
                Atspi.StateType.ACTIVE
            ):
                return 0
        return 1
    if len(sys.argv) > 3 and sys.argv[2] == "prompt":
        return 0 if box_shows(pid, "field", lambda text: text == sys.argv[3]) else 1
    if len(sys.argv) > 3 and sys.argv[2] == "box":
        return 0 if box_shows(pid, "label", lambda text: sys.argv[3] in text) else 1
    if len(sys.argv) > 2 and sys.argv[2] == "focused":
        for window in windows(pid):
            found = focused(window)
            if found is not None:
                print(found.get_name() or "")
                return 0
        return 1
    if len(sys.argv) > 6 and sys.argv[2] == "do":
        return do_action(pid, *sys.argv[3:7])
    for window in windows(pid):
        if window.get_name() != MAIN_WINDOW:
            continue
        if len(sys.argv) > 2 and sys.argv[2] == "tree":
            lines = []
            describe(window, 0, lines)
            print("\n".join(lines))
            return 0
        shown = []
        walk(window, shown)
        if len(sys.argv) > 3:
            texts = [t for kind, t in shown if kind == sys.argv[2]]
            at = int(sys.argv[3])
            if not texts or at == 0 or abs(at) > len(texts):
                print(f"no {sys.argv[2]} at {at}", file=sys.stderr)
                return 1
            print(json.dumps(texts[at - 1 if at > 0 else at], ensure_ascii=False))
            return 0
        for kind, text in shown:
            print(f"{kind}: {json.dumps(text, ensure_ascii=False)}")
        return 0
    print(f"no window {MAIN_WINDOW!r} of process {pid}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
