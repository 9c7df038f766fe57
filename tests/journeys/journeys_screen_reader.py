"""The journey a blind person takes with a screen reader: the window read over AT-SPI (the program's
own accessibility on the session's accessibility bus) and followed by the focus events Tab gives,
on a tablet in English and a phone in French. It needs Debian's python3-pyatspi, which the
system's /usr/bin/python3 sees, in the session and accessibility bus the tests run in
(tests/support/run-under-xvfb)."""

import os
import plistlib
import subprocess

from driver import DemoService, StepFailed, _wait
from journeys import CATALOGUE_BUTTON, SOURCE, home_in


def _reader():
    import screen_reader  # Debian's pyatspi, only where this journey runs
    return screen_reader


def _dictionary(key, language):
    path = os.path.join(SOURCE, "resources", f"TrelvoQuestLanguage{language.upper()}.plist")
    with open(path, "rb") as file:
        return plistlib.load(file)[key]


class ScreenReader:
    """The program as a screen reader meets it: its screen's tree and the focus events of Tab."""

    def __init__(self, program):
        self.sr = _reader()
        self.program = program
        self.app = _wait("the program on the accessibility bus", lambda: self._application(), 30)

    def _application(self):
        try:
            return self.sr.application(timeout=1)
        except RuntimeError:
            return None

    def nodes(self):
        return self.sr.read_tree(self.sr.screen_of(self.app))

    def controls(self):
        return self.sr.controls(self.nodes())

    def wait_controls(self, description, predicate, timeout=15):
        """Waits until the screen's controls, as read, satisfy `predicate`; returns them."""
        def check():
            found = self.controls()
            return found if predicate(found) else None
        return _wait(description, check, timeout)

    def expect_named(self, screen):
        """Every control of the screen is named as a person would understand, and nothing else is
        read by its class or as a nameless picture; returns the controls."""
        nodes = self.nodes()
        found = self.sr.controls(nodes)
        unnamed = [node.line().strip() for node in found if self.sr.says_nothing(node.name)]
        if not found or unnamed:
            raise StepFailed(f"{screen}: {len(found)} controls, these not named as a person would understand: {unnamed}")
        misread = [node.line().strip() for node in self.sr.misread(nodes)]
        if misread:
            raise StepFailed(f"{screen}: read as saying nothing: {misread}")
        return found

    def tab_round(self, screen, presses):
        """Presses Tab `presses` times: each focus event names a control as a person would."""
        xid = self.program.tree()["xid"]
        subprocess.run(["xdotool", "windowfocus", "--sync", str(xid)], check=False)
        follower = self.sr.FocusFollower()
        heard = []
        try:
            for _ in range(presses):
                node = follower.press(xid, "Tab")
                if node is not None:
                    heard.append(node)
        finally:
            follower.close()
        if not heard:
            raise StepFailed(f"{screen}: Tab gives no focus event")
        bad = [node.line().strip() for node in heard if not node.is_control() or self.sr.says_nothing(node.name)]
        if bad:
            raise StepFailed(f"{screen}: Tab lands on controls a screen reader cannot name: {bad}")
        return heard


def journey_screen_reader(j, build, work):
    service = DemoService(build, os.path.join(work, "service")).start()
    try:
        j.step("home on a tablet, read as a screen reader reads it")
        j.launch(build, os.path.join(work, "home"), service)
        home_in(j.program, "en")
        reader = ScreenReader(j.program)
        words = [_dictionary(key, "en") for key in ("Catalog", "MyTours", "Near", "Search", "About")]
        reader.wait_controls(f"the home buttons read as {words}",
                             lambda found: sorted(n.name for n in found) == sorted(words))
        heard = reader.tab_round("home", 6)
        if not set(words) <= {node.name for node in heard} | {node.name for node in reader.nodes() if node.focused}:
            raise StepFailed(f"home: Tab does not go round the buttons {words}: {[n.name for n in heard]}")

        j.step("the catalogue: its orders as tabs, its tours as list items named by their texts")
        j.program.tap("the catalogue button", id=CATALOGUE_BUTTON, until=lambda t: t["screen"] != "HomeController",
                      until_says="the catalogue")
        j.program.wait_view("a tour of the catalogue drawn", clickable=True, id="lblTitle")
        found = reader.wait_controls("the catalogue's tours read as list items",
                                     lambda found: any(n.role == "list item" for n in found))
        reader.expect_named("catalogue")
        tabs = [n for n in found if n.role == "page tab"]
        if len(tabs) != 3 or sum("selected" in n.states for n in tabs) != 1:
            raise StepFailed(f"catalogue: the orders are not read as three tabs, one selected: {[n.line() for n in tabs]}")
        titles = [v["text"] for v in j.program.tree()["views"] if v["id"] == "lblTitle" and v["hit"]]
        rows = [n.name for n in found if n.role == "list item"]
        if not titles or not any(row.startswith(titles[0]) for row in rows):
            raise StepFailed(f'catalogue: no row is read by its title "{titles[:1]}": {rows[:3]}')
        reader.tab_round("catalogue", 8)

        j.step("a tour's presentation: its page read as a named document")
        j.program.tap("a tour of the list", id="lblTitle", until=lambda t: t["screen"] == "TourDetailController",
                      until_says="the tour's presentation")
        j.program.wait_view("the presentation's title", id="lblTitle", clickable=True)
        reader.wait_controls("the presentation's buttons", lambda found: len(found) >= 4)
        reader.expect_named("presentation")
        documents = [n for n in reader.nodes() if n.role.startswith("document")]
        if not documents or any(reader.sr.says_nothing(n.name) for n in documents):
            raise StepFailed(f"presentation: its page is not a named document: {[n.line() for n in documents]}")
        # Up to the page: inside it the focus moves in the page's own process, which the window's
        # tree cannot hold (GTK 4.8 has no socket for it).
        reader.tab_round("presentation", 4)

        j.step("an alert: a dialog named by its title and described by its message, alone in the tree")
        j.program.tap("the preload button", id="btnPreload", until=lambda t: t["dialog"],
                      until_says="the download's confirmation")
        dialog = j.program.wait("the download's confirmation", lambda t: t["dialog"] and len(t["dialog"]["buttons"]) == 2)
        found = reader.wait_controls("the alert's buttons alone in the tree", lambda found: len(found) == 2)
        buttons = sorted(b["text"] for b in dialog["dialog"]["buttons"])
        if sorted(n.name for n in found) != buttons:
            raise StepFailed(f"alert: the tree holds {[n.line() for n in found]}, not the alert's buttons {buttons}")
        alerts = [n for n in reader.nodes() if n.role in ("dialog", "alert")]
        texts = [t.strip() for t in dialog["dialog"]["texts"] if t.strip()]
        if len(alerts) != 1 or alerts[0].name != texts[0] or alerts[0].description.strip() != texts[-1]:
            raise StepFailed(f"alert: read as {[n.line() for n in alerts]}, shown as {texts}")
        reader.tab_round("alert", 3)
        j.program.tap_dialog_button(dialog["dialog"]["buttons"][0]["text"])
        reader.wait_controls("the presentation given back to the tree", lambda found: len(found) >= 4)

        j.step("home on a phone in French")
        j.launch(build, os.path.join(work, "home-fr"), service, language="fr_FR.UTF-8", extra=["--device", "phone"])
        j.program.wait_view("the home screen in French", id="btnCatalog", image="catalog-fr")
        reader = ScreenReader(j.program)
        words = [_dictionary(key, "fr") for key in ("Catalog", "MyTours", "Near", "Search", "About")]
        reader.wait_controls(f"the home buttons read in French as {words}",
                             lambda found: sorted(n.name for n in found) == sorted(words))
        reader.tab_round("home in French", 6)

        j.step("a tour's presentation on a phone in French: its pictures read by name or not at all")
        j.program.tap("the catalogue button", id="btnCatalog", until=lambda t: t["screen"] != "HomeController",
                      until_says="the catalogue")
        j.program.tap("a tour of the list", id="lblTitle", until=lambda t: t["screen"] == "TourDetailController",
                      until_says="the tour's presentation")
        j.program.wait_view("the presentation's title", id="lblTitle", clickable=True)
        reader.wait_controls("the presentation's buttons", lambda found: len(found) >= 4)
        # The pictures come in after the screen is drawn: each must stay out of the tree as it shows.
        j.program.wait_steady("the presentation drawn", lambda t: t["settled"], period=1.5)
        reader.expect_named("presentation on a phone")
    finally:
        service.stop()
