#pragma once

// The window walk's harness: each case is a screen as a person meets it (a device, a language, an
// orientation, what is shown and filled), checked once as drawn now with a single screenshot:
// the tree's layout checks (LayoutChecks.h), controls that draw something, and the class checks
// (WindowClassChecks.h, and ListTurnCheck.h, which turns the device there and back with each
// list scrolled to its end). What the walk opens from another screen it opens and leaves with the
// keys, as a person at the keyboard does (BackFocus.h). Faults go to a ledger held against the
// known faults (KnownFaults.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BackFocus.h"
#include "DesktopFixture.h"
#include "AccessibleNames.h"
#include "KeyboardReach.h"
#include "KnownFaults.h"
#include "LayerOpacity.h"
#include "LayoutChecks.h"
#include "ListTurnCheck.h"
#include "PointerReach.h"
#include "ReferencePictures.h"
#include "WindowClassChecks.h"
#include "app/AppDelegate.h"
#include "desktop/Screenshot.h"

namespace tq::test {

// A walk case's name as gtest takes it in a test's name ("phone-fr" becomes "phone_fr").
struct WalkCaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    }
};

inline std::string fileName(std::string text) {
    for (auto& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    return text;
}

// A fault told in one line ("<name>: <what> at 3,4 ...") as a fault whose subject keeps the
// name and the kind of fault, without the figures that vary with the screen.
inline Fault faultFromLine(const std::string& check, const std::string& line) {
    const auto colon = line.find(": ");
    std::size_t end = colon == std::string::npos ? line.size() : colon + 2;
    while (end < line.size() && !std::isdigit(static_cast<unsigned char>(line[end])) && line[end] != '"' &&
           line[end] != '(' && line[end] != '-') {
        ++end;
    }
    std::string subject = line.substr(0, end);
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        while (!subject.empty() && (subject.back() == ' ' || subject.back() == ',' || subject.back() == ':')) {
            subject.pop_back();
        }
        for (const char* word : {" at", " to", " of the", " of"}) {
            const std::string w = word;
            if (subject.size() > w.size() && subject.compare(subject.size() - w.size(), w.size(), w) == 0) {
                subject.erase(subject.size() - w.size());
                trimmed = true;
            }
        }
    }
    return {check, subject, line};
}

inline std::string languageCode(LanguageIndex language) {
    return language == kFrench ? "fr" : language == kSpanish ? "es" : "en";
}

// Sets the interface language, with its text dictionary, before the screens are made.
inline void useLanguage(AppDelegate& delegate, LanguageIndex language) {
    delegate.lang = delegate.tempLang = language;
    delegate.loadLanguageDictionary();
}

class WindowWalk {
public:
    explicit WindowWalk(DesktopFixture& app) : app_(app) {}

    // Checks the window as drawn now as the case `caseName`; returns its screenshot.
    std::filesystem::path check(const std::string& caseName) {
        GtkWidget* stage = gtk_window_get_child(app_.desktop->gtkWindow());
        GtkWidget* screen = app_.desktop->screen();
        auto& mirror = app_.mirror();
        const auto png = std::filesystem::path(TQ_SCREENSHOT_DIR) / (fileName(caseName) + ".png");
        EXPECT_TRUE(desktop::writePng(stage, png)) << caseName;
        shots_.push_back(png);
        if (keepsReferences_) compareWithReference(fileName(caseName), png);
        const Pixels shot = pixelsOfPng(png);

        std::vector<Fault> faults;
        auto add = [&](const std::vector<Fault>& more) { faults.insert(faults.end(), more.begin(), more.end()); };
        for (const auto& line : layoutFaults(mirror, screen)) faults.push_back(faultFromLine("layout", line));
        for (const auto& line : mirror.differences()) faults.push_back(faultFromLine("mirror", line));
        for (const auto& line : placementsApartFromTheRules(mirror, screen)) faults.push_back(faultFromLine("rules", line));
        for (const auto& line : controlsDrawnAsNothing(mirror, screen, png)) faults.push_back(faultFromLine("drawn", line));
        add(seeThroughFaults(*app_.desktop));
        add(textFaults(*app_.desktop, stage, shot));
        add(controlFaults(*app_.desktop, stage));
        add(pictureFaults(*app_.desktop, stage));
        add(screenReaderFaults(*app_.desktop));
        // Last: they scroll, move the focus and turn the device (and put them back).
        add(scrollFaults(*app_.desktop, [this] { app_.turn(); }));
        // Before the pointer's: its presses put the focus where a person would go on from, and the
        // keyboard's first Tab is to start from the window as it came.
        add(keyboard_.faults());
        add(pointerReachFaults(app_));
        // Turns the device there and back.
        add(listTurnFaults(*app_.desktop, [this] { turnDevice(); }, [this] { app_.turn(); }));
        ledger_.record(caseName, faults, describeLayout(mirror, screen));
        return png;
    }

    // Opens what `opening` opens with the keys, as the case `caseName` (check 8, BackFocus.h);
    // false when it could not be opened.
    bool openWithKeys(const std::string& caseName, const Opening& opening) {
        std::vector<Fault> faults;
        const bool opened = back_.open(opening, faults);
        ledger_.record(caseName, faults);
        return opened;
    }
    // Leaves what openWithKeys opened with Escape, until `closed` holds, as the case `caseName`.
    void backWithKeys(const std::string& caseName, const std::function<bool()>& closed) {
        std::vector<Fault> faults;
        back_.back(closed, faults);
        ledger_.record(caseName, faults);
    }

    // A layer its presenter places apart from the layout rules (a tablet's popover) held to check
    // 1 alone, as drawn now, as the case `caseName`.
    void checkLayers(const std::string& caseName) {
        GtkWidget* stage = gtk_window_get_child(app_.desktop->gtkWindow());
        const auto png = std::filesystem::path(TQ_SCREENSHOT_DIR) / (fileName(caseName) + ".png");
        EXPECT_TRUE(desktop::writePng(stage, png)) << caseName;
        shots_.push_back(png);
        ledger_.record(caseName, seeThroughFaults(*app_.desktop));
    }

    // Check 6 for `screen`, the top of `nav`: another screen is pushed over it, the device turns,
    // and the other screen is popped; `screen` must then lie as `fresh` found it, laid out fresh at
    // the orientation the turn leads to (the case `caseName`).
    void checkTurnUnderAnother(const std::string& caseName, NavigationController& nav, View& screen,
                               const LayoutSnapshot& fresh) {
        nav.pushViewController(std::make_shared<ViewController>(), false);
        app_.settle();
        turnDevice();
        nav.popViewController(false);
        app_.env.advance(1.0);
        app_.settle();
        ledger_.record(caseName, turnFaults(fresh, layoutSnapshot(app_.mirror(), screen)));
    }

    // From now on each case's screenshot is also held against its reference picture
    // (ReferencePictures.h), in the plain build only: that is where the pictures were shown to be
    // the same at every run, quiet or beside a load. What could vary from one run to the next is
    // pinned: no caret blinks and nothing animates on GTK's own clock.
    void keepReferencePictures() {
        keepsReferences_ = !kSanitizedBuild;
        g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, "gtk-enable-animations", FALSE, nullptr);
    }

    // The keyboard's check has `happening` run before each key it presses from now on (the
    // visitor's position coming in, say); none: nothing.
    void beforeEachKey(std::function<void()> happening) { keyboard_.beforeEachKey(std::move(happening)); }

    FaultLedger& ledger() { return ledger_; }
    const std::vector<std::filesystem::path>& shots() const { return shots_; }

private:
    void turnDevice() {
        app_.desktop->rotate();
        app_.env.advance(1.0);
        app_.settle();
    }

    DesktopFixture& app_;
    FaultLedger ledger_;
    std::vector<std::filesystem::path> shots_;
    bool keepsReferences_ = false;
    KeyboardReach keyboard_{app_};
    BackFocus back_{app_};
};

}  // namespace tq::test
