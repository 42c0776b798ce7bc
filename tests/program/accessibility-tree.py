#!/usr/bin/python3
"""Reads the reader's window as a screen reader does, over AT-SPI, prints the tree and
checks that every button has a name and the window's names are the document's.

    accessibility-tree.py DOCUMENT_NAME [--menu]

With --menu it then opens the main menu (F10) and Preferences (Ctrl+comma) and checks
their items too. Exits 1 with
"FAIL: " lines when a check fails."""

import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

BUTTONS = {"push button", "toggle button", "menu button", "check box", "radio button", "menu item",
           "check menu item", "radio menu item"}


def find_application(name, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and name in (app.get_name() or "").lower():
                return app
        time.sleep(0.3)
    return None


def walk(node, depth, lines, buttons):
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        states = node.get_state_set()
    except Exception:  # a node that went away while we read
        return
    if not states.contains(Atspi.StateType.VISIBLE) and depth > 1:
        return
    description = node.get_description() or ""
    line = "  " * depth + role + (f" “{name}”" if name else "") + (f" ({description})" if description else "")
    lines.append(line)
    if role in BUTTONS:
        buttons.append((role, name, description))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, lines, buttons)


def key(window_name, keys):
    """Focuses the window named so and presses keys."""
    subprocess.run(["xdotool", "search", "--name", window_name, "windowfocus"], check=False)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", keys], check=False)


def wait_for(found, seconds=20):
    """Asks `found` until it answers something, or the time is up."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        answer = found()
        if answer:
            return answer
        time.sleep(0.3)
    return None


def named(app, role, name):
    """Whether a node of this role and name is in the application."""
    lines, buttons = [], []
    walk(app, 0, lines, buttons)
    return any(line.strip().startswith(f"{role} “{name}”") for line in lines)


def click(node, name):
    """Does the first action (a click) of the first button named so."""
    if node.get_role_name() == "push button" and node.get_name() == name:
        Atspi.Action.do_action(node, 0)
        return True
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None and click(child, name):
            return True
    return False


def walk_windows(app, wanted, lines, buttons):
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and wanted(window.get_name() or ""):
            walk(window, 1, lines, buttons)


def main():
    document = sys.argv[1]
    with_menu = "--menu" in sys.argv
    app = find_application("wrenfold")
    failures = []
    if app is None:
        print("FAIL: the reader never showed up on the accessibility bus")
        return 1
    # The window, and the message that the other file could not be opened.
    wait_for(lambda: named(app, "push button", "Main Menu") and named(app, "push button", "OK"))
    lines, buttons = [], []
    # Every window as it is: the document's, and the message that the other file could not
    # be opened.
    walk(app, 0, lines, buttons)
    if with_menu:
        click(app, "OK")  # the message goes, answered as a screen reader user would
        wait_for(lambda: not named(app, "push button", "OK"))
        key(document, "F10")  # the main menu opens over the document's window
        wait_for(lambda: named(app, "menu item", "Open…"))
        lines.append("-- with the main menu open:")
        # The window's title names the folder after the document.
        walk_windows(app, lambda name: name == document or name.startswith(document + " \u2014 "), lines, buttons)
        key(document, "Escape")
        wait_for(lambda: not named(app, "menu item", "Open…"))
        key(document, "ctrl+comma")
        wait_for(lambda: named(app, "frame", "Preferences") and named(app, "check box", "Dark Style"))
        lines.append("-- Preferences:")
        walk_windows(app, lambda name: name == "Preferences", lines, buttons)
    print("\n".join(lines))
    frames = [line.strip() for line in lines if line.strip().startswith("frame")]
    if not any(document in frame for frame in frames):
        failures.append(f"no window named after {document}: {frames}")
    for role, name, description in buttons:
        # Without a name of its own GTK gives the widget's type ("GtkImage"); a mnemonic
        # that leaks reads as "_Show Them Show Them".
        if not name.strip() or re.fullmatch(r"(Gtk|Adw)[A-Z]\w*", name) or re.search(r"(^|\s)_\w", name):
            failures.append(f"a {role} without a proper name: “{name}” ({description or 'no description'})")
    names = {name for _, name, _ in buttons}
    for expected in ["Main Menu", "Open", "Outline", "View Markdown", "Print", "Export as PDF",
                     "Export as Word Document", "Find"]:
        if expected not in names:
            failures.append(f"no button named “{expected}”")
    if with_menu:
        for expected in ["Open…", "Export as PDF…", "Markdown Source", "Outline", "Preferences",
                         "Keyboard Shortcuts", "Help", "About Wrenfold Markdown", "Zoom Out", "Zoom In",
                         "Dark Style", "Print", "Reset", "Restore Defaults"]:
            if expected not in names:
                failures.append(f"the open main menu has no item named “{expected}”")
    for failure in failures:
        print("FAIL: " + failure)
    print(f"{len(buttons)} buttons and menu items, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
