"""The program's window as a screen reader reads it: its accessibility tree over AT-SPI (Debian's
python3-pyatspi, which the system's /usr/bin/python3 sees) and the focus events Tab gives. It needs
a session bus and the accessibility bus, with GTK's accessibility on in the program.

Run by itself inside such a session, it prints what a screen reader gets from a running program:

    /usr/bin/python3 tests/journeys/screen_reader.py [--tree] [--tabs N] [--window XID]"""

import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# The roles of what a person presses or reads by Tab, as AT-SPI names them (a page is a document).
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "slider", "text", "entry", "password text",
    "list item", "page tab", "link", "menu item", "combo box", "spin button", "switch", "document text",
    "document frame", "document web",
}
# A name that says nothing to a person: empty, a toolkit class, a bundle picture's file, or signs alone.
CLASS_NAME = re.compile(r"^(Gtk|Tq|WebKit|Shumate|Gdk)[A-Za-z]+$")
PICTURE_NAME = re.compile(r"\.(png|jpe?g|svg)$|^[a-z]+[A-Z][A-Za-z]*$|-(en|fr|es)(-sh)?$")
SIGNS_ONLY = re.compile(r"^[\W_]*$")

STATES = {
    pyatspi.STATE_SELECTED: "selected", pyatspi.STATE_CHECKED: "checked", pyatspi.STATE_PRESSED: "pressed",
    pyatspi.STATE_EXPANDED: "expanded", pyatspi.STATE_MODAL: "modal",
}


def says_nothing(name):
    name = (name or "").strip()
    return not name or bool(CLASS_NAME.match(name) or PICTURE_NAME.search(name) or SIGNS_ONLY.match(name))


class Node:
    """One accessible as a screen reader gets it."""

    def __init__(self, accessible, depth):
        self.depth = depth
        self.role = accessible.getRoleName()
        self.name = accessible.name or ""
        self.description = accessible.description or ""
        states = accessible.getState()
        self.states = [word for state, word in STATES.items() if states.contains(state)]
        self.enabled = states.contains(pyatspi.STATE_SENSITIVE)
        self.focused = states.contains(pyatspi.STATE_FOCUSED)
        self.value = None
        try:
            value = accessible.queryValue()
            self.value = value.currentValue
        except NotImplementedError:
            pass

    def is_control(self):
        return self.role in CONTROL_ROLES

    def line(self):
        parts = [f"{self.role} \"{self.name}\""]
        if self.description:
            parts.append(f"({self.description})")
        if self.value is not None:
            parts.append(f"value {self.value:g}")
        parts += self.states
        if not self.enabled:
            parts.append("dimmed")
        return "  " * self.depth + " ".join(parts)


def application(name="trelvoquest", timeout=20):
    """The program's accessible application, once it is on the accessibility bus."""
    deadline = time.monotonic() + timeout
    while True:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        if time.monotonic() >= deadline:
            raise RuntimeError(f"no application \"{name}\" on the accessibility bus")
        time.sleep(0.2)


def read_tree(root):
    """Every accessible under `root` that a screen reader is given, depth first, in reading order."""
    nodes = []

    def visit(accessible, depth):
        nodes.append(Node(accessible, depth))
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is not None:
                visit(child, depth + 1)
    visit(root, 0)
    return nodes


def window_of(app):
    """The program's window (its frame)."""
    for index in range(app.childCount):
        frame = app.getChildAtIndex(index)
        if frame is not None and frame.getRoleName() == "frame":
            return frame
    raise RuntimeError("the program shows no window on the accessibility bus")


def screen_of(app):
    """What the window shows of the device's screen: the frame's content, without its title bar."""
    frame = window_of(app)
    for index in range(frame.childCount):
        child = frame.getChildAtIndex(index)
        # The title bar is the one with GTK's own Minimize button.
        if child is not None and not any(node.role == "push button" and node.name == "Minimize"
                                         for node in read_tree(child)):
            return child
    raise RuntimeError("the program's window shows no screen on the accessibility bus")


def misread(nodes):
    """What a screen reader reads that says nothing: a picture without a name, or anything named by
    its toolkit class (a drawing area, a spinner, a picture left as GTK made it)."""
    return [node for node in nodes
            if (node.role == "image" and says_nothing(node.name)) or CLASS_NAME.match(node.name.strip())]


def controls(nodes):
    return [node for node in nodes if node.is_control()]


def unnamed(nodes):
    """The controls a screen reader cannot name as a person would."""
    return [node for node in controls(nodes) if says_nothing(node.name)]


class FocusFollower:
    """Hears the focus events a screen reader hears, as Tab moves the focus."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self._heard, "object:state-changed:focused")
        # The program hears of the listener over the bus before it sends the events.
        self._pump(1.0)

    @staticmethod
    def _pump(seconds):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def _heard(self, event):
        if event.detail1:
            try:
                self.heard.append(Node(event.source, 0))
            except Exception:  # the control went before its event was read
                pass

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._heard, "object:state-changed:focused")

    def press(self, xid, key, timeout=5):
        """Presses `key` in the window and returns the control whose focus event follows it (None if
        none comes within `timeout` seconds)."""
        before = len(self.heard)
        subprocess.run(["xdotool", "key", "--window", str(xid), key], check=True)
        deadline = time.monotonic() + timeout
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            if len(self.heard) > before:
                # Focus events come as the window moves on; the last one says where it stands.
                time.sleep(0.1)
                while context.iteration(False):
                    pass
                return self.heard[-1]
            time.sleep(0.02)
        return None


def main():
    args = sys.argv[1:]
    app = application()
    nodes = read_tree(screen_of(app))
    if "--tree" in args:
        for node in nodes:
            print(node.line())
    found, bad = controls(nodes), unnamed(nodes)
    print(f"{len(found)} controls, {len(found) - len(bad)} named as a person would understand")
    for node in bad:
        print("  unnamed: " + node.line().strip())
    if "--tabs" in args:
        count = int(args[args.index("--tabs") + 1])
        xid = args[args.index("--window") + 1]
        follower = FocusFollower()
        for _ in range(count):
            node = follower.press(xid, "Tab")
            print("Tab: " + (node.line().strip() if node else "(no focus event)"))
        follower.close()


if __name__ == "__main__":
    main()
