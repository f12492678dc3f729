#!/usr/bin/python3
"""What a screen reader finds in the window, over AT-SPI: the navigation as a tab list of five page
tabs, a name on every control of every page, and a tab that shows its page when pressed. Run by
run-atspi-check.sh inside a private D-Bus session and X server."""
import subprocess
import sys
import time

import pyatspi

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
}
PAGES = ["My Projects", "My Articles", "Settings", "Configure FTP", "Go!"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, find, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    fail("no " + what + " within %d s" % seconds)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


# Their items are the user's files: not walked.
VIEWS = {pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE}


def walk(node, depth=0):
    yield node
    if depth > 60 or node.getRole() in VIEWS:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def check_names(app, page):
    unnamed = []
    for node in walk(app):
        if node.getRole() in CONTROL_ROLES and showing(node) and not node.name.strip():
            parent = node.parent
            unnamed.append("%s in %s %r" % (node.getRoleName(), parent.getRoleName() if parent else "-",
                                             parent.name if parent else ""))
    if unnamed:
        fail("on %s, controls without a name: %s" % (page, ", ".join(unnamed)))


def main():
    program = subprocess.Popen([sys.argv[1]])
    try:
        app = wait_for("window on the accessibility bus", lambda: application(program.pid))
        tab_list = wait_for("page tab list", lambda: next(
            (n for n in walk(app) if n.getRole() == pyatspi.ROLE_PAGE_TAB_LIST), None))
        tabs = [tab_list.getChildAtIndex(i) for i in range(tab_list.childCount)]
        names = [t.name for t in tabs if t.getRole() == pyatspi.ROLE_PAGE_TAB]
        if names != PAGES:
            fail("page tabs are %r" % names)
        for page in PAGES:
            def tab():
                return next((t for t in (tab_list.getChildAtIndex(i) for i in range(tab_list.childCount))
                             if t is not None and t.name == page), None)
            wait_for("tab " + page, tab).queryAction().doAction(0)
            wait_for(page + " selected", lambda: tab() and tab().getState().contains(pyatspi.STATE_SELECTED))
            # The page heading follows the tab pressed.
            wait_for("heading " + page, lambda: any(
                n.getRole() == pyatspi.ROLE_LABEL and n.name == page and showing(n) for n in walk(app)))
            check_names(app, page)
        print("PASS: %d page tabs, every control named" % len(names))
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


main()
