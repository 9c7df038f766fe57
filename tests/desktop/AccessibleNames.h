#pragma once

// Check 9 of the window walk, the window as a screen reader reads it, through GTK's accessibility
// test API (the tree that the runner's accessibility gives every widget):
//   - every control a click reaches (exactly the keyboard check's stops) is in the tree, with a role
//     a person knows (button, toggle, tab, link, list item, slider, switch, text field, document,
//     picture) and a name that is neither empty nor a class or a picture's name, nor a platform
//     word of another language than the interface's;
//   - nothing a layer on top covers is in the tree: under a dialog, nothing but the dialog; under
//     the screen on top (with the keyboard's toolbar and the system player's bar), no other
//     screen; on that screen, no control a click does not reach where it shows (a panel lies over
//     its middle).

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "KeyboardReach.h"
#include "KnownFaults.h"
#include "WindowClassChecks.h"
#include "desktop/DesktopWindow.h"
#include "desktop/ViewWidget.h"
#include "desktop/input/Accessibility.h"
#include "desktop/presenters/Presenters.h"
#include "platform/ui/SystemTexts.h"

namespace tq::test {

// The widget a screen reader meets for a stop: the GTK control a view's widget holds (a button's,
// a slider's), else the stop itself (a row, a page, a segment, a dialog's button).
inline GtkWidget* accessibleOf(GtkWidget* stop) {
    GtkWidget* content = desktop::isViewWidget(stop) ? desktop::viewWidgetState(stop).content : nullptr;
    if (content && (GTK_IS_BUTTON(content) || GTK_IS_RANGE(content) || GTK_IS_SWITCH(content) || GTK_IS_ENTRY(content))) {
        return content;
    }
    return stop;
}

// A text property as GTK holds it (empty when it holds none). The test API tells a value that
// differs from the one asked: asked for one no text holds, it tells the text.
inline std::string accessibleText(GtkWidget* widget, GtkAccessibleProperty property) {
    if (!gtk_test_accessible_has_property(GTK_ACCESSIBLE(widget), property)) return "";
    char* told = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget), property, "\x01");
    std::string text = told ? told : "";
    g_free(told);
    return text;
}

// The name a screen reader reads: the widget's label, else the texts of the labels it is labelled
// by (looked for among the labels it holds, and its neighbours').
inline std::string accessibleName(GtkWidget* widget) {
    if (gtk_test_accessible_has_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL)) {
        return accessibleText(widget, GTK_ACCESSIBLE_PROPERTY_LABEL);
    }
    if (!gtk_test_accessible_has_relation(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY)) return "";
    GtkWidget* parent = gtk_widget_get_parent(widget);
    for (GtkWidget* label : mappedWidgets({widget, parent ? parent : widget}, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) {
        char* differs = gtk_test_accessible_check_relation(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY, label, nullptr);
        const bool found = differs == nullptr;
        g_free(differs);
        if (found) return gtk_label_get_text(GTK_LABEL(label));
    }
    return "";
}

inline bool accessiblyHidden(GtkWidget* widget) {
    if (!gtk_test_accessible_has_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN)) return false;
    char* differs = gtk_test_accessible_check_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
    const bool hidden = differs == nullptr;
    g_free(differs);
    return hidden;
}

// Whether a screen reader is given the widget: it and all that holds it shown, none hidden from
// assistive technology nor of no role (which takes what it holds out with it).
inline bool inAccessibleTree(GtkWidget* widget) {
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        if (!gtk_widget_get_visible(w) || accessiblyHidden(w)) return false;
        const auto role = gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(w));
        if (role == GTK_ACCESSIBLE_ROLE_NONE || role == GTK_ACCESSIBLE_ROLE_PRESENTATION) return false;
    }
    return true;
}

inline const char* roleName(GtkAccessibleRole role) {
    GEnumClass* roles = G_ENUM_CLASS(g_type_class_ref(GTK_TYPE_ACCESSIBLE_ROLE));
    GEnumValue* value = g_enum_get_value(roles, role);
    const char* name = value ? value->value_nick : "?";
    g_type_class_unref(roles);
    return name;
}


// What is wrong with a name a screen reader reads: a kind (kept in the fault's subject) and what
// was read; no kind when nothing is.
struct NameFault {
    std::string kind, detail;
};

inline NameFault nameFault(const std::string& name) {
    static const std::regex className("^(Gtk|Tq|WebKit|Shumate|Gdk)[A-Za-z]+$");
    static const std::regex pictureName("\\.(png|jpe?g|svg)$|^[a-z][a-z0-9]*[A-Z][A-Za-z0-9]*$|-(en|fr|es)(-sh)?$");
    if (name.find_first_not_of(" \t\n") == std::string::npos) return {"unnamed", "has no name"};
    if (std::regex_search(name, className)) return {"named by its class", "is named \"" + name + "\""};
    if (std::regex_search(name, pictureName)) return {"named by a picture", "is named \"" + name + "\""};
    if (!desktop::hasWords(name)) return {"named by signs", "is named \"" + name + "\""};
    // The platform's own words in another language than the interface's.
    const std::string language = systemLanguage();
    for (int text = int(SystemText::back); text <= int(SystemText::outOf); ++text) {
        const auto word = SystemText(text);
        if (name == systemText(word, language)) continue;
        for (const char* other : {"en", "fr", "es"}) {
            if (other != language && name == systemText(word, other)) {
                return {"named in another language", "is named \"" + name + "\", a word of \"" + other + "\""};
            }
        }
    }
    return {};
}

inline bool knownControlRole(GtkAccessibleRole role) {
    static const std::set<GtkAccessibleRole> roles = {
        GTK_ACCESSIBLE_ROLE_BUTTON,    GTK_ACCESSIBLE_ROLE_TAB,
        GTK_ACCESSIBLE_ROLE_LINK,      GTK_ACCESSIBLE_ROLE_LIST_ITEM,     GTK_ACCESSIBLE_ROLE_SLIDER,
        GTK_ACCESSIBLE_ROLE_SWITCH,    GTK_ACCESSIBLE_ROLE_CHECKBOX,      GTK_ACCESSIBLE_ROLE_TEXT_BOX,
        GTK_ACCESSIBLE_ROLE_SEARCH_BOX, GTK_ACCESSIBLE_ROLE_DOCUMENT,     GTK_ACCESSIBLE_ROLE_IMG};
    return roles.count(role) > 0;
}

// Every control a click reaches: in the tree, with a role and a name.
inline std::vector<Fault> accessibleNameFaults(desktop::DesktopWindow& window, GtkWidget* stage) {
    auto& mirror = window.mirror();
    std::vector<Fault> faults;
    for (GtkWidget* stop : clickReachableStops(window, stage)) {
        GtkWidget* control = accessibleOf(stop);
        const std::string subject = stopName(mirror, stop);
        if (!inAccessibleTree(control)) {
            faults.push_back({"reader", subject + " not in the tree", "a click reaches it, a screen reader is not given it"});
            continue;
        }
        const auto role = gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(control));
        if (!knownControlRole(role)) {
            faults.push_back({"reader", subject + " read as " + roleName(role), "its role tells a person nothing of what it does"});
        }
        if (const auto fault = nameFault(accessibleName(control)); !fault.kind.empty()) {
            faults.push_back({"reader", subject + " " + fault.kind, subject + " " + fault.detail});
        }
    }
    return faults;
}

// What a screen reader would read under a layer on top: texts and controls outside what a person
// reaches, and controls there that a click does not reach for something lying over them.
inline std::vector<Fault> coveredButReadFaults(desktop::DesktopWindow& window, GtkWidget* stage) {
    auto& mirror = window.mirror();
    std::vector<Fault> faults;
    const auto roots = keyboardRoots(window);
    // What is drawn over the views without covering them is read too: the progress overlay and
    // the notice over a video that cannot be played.
    const auto onTop = [](GtkWidget* w) {
        for (; w; w = gtk_widget_get_parent(w)) {
            const std::string name = gtk_widget_get_name(w);
            if (name == "tq-progress" || name == "tq-player-failure") return true;
        }
        return false;
    };
    const auto reached = [&](GtkWidget* w) {
        return onTop(w) || std::any_of(roots.begin(), roots.end(), [&](GtkWidget* root) { return isAncestorOrSelf(root, w); });
    };
    const auto readable = [&](GtkWidget* w) {
        return (GTK_IS_LABEL(w) && *gtk_label_get_text(GTK_LABEL(w))) || stopOf(mirror, w) == w;
    };
    GtkWidget* top = window.keyboardFocus().topLayer();
    for (GtkWidget* w : mappedWidgets({stage}, readable)) {
        if (!inAccessibleTree(GTK_IS_LABEL(w) ? w : accessibleOf(w)) || drawnOpacity(w) < 0.01) continue;
        const std::string name = GTK_IS_LABEL(w) ? std::string("text \"") + labelText(w) + "\"" : stopName(mirror, w);
        if (!reached(w)) {
            faults.push_back({"reader", name + " read under a layer",
                              "a screen reader is given it while " + (window.presenters().dialog() ? std::string("a dialog")
                                                                                                 : "another screen") + " lies over it"});
            continue;
        }
        if (GTK_IS_LABEL(w) || !isAncestorOrSelf(top, w) || !pressable(mirror, w)) continue;
        const Area part = unclippedArea(w, stage, false);
        if (part.width >= 1 && part.height >= 1 && !reachedInSight(w, stage)) {
            faults.push_back({"reader", name + " read under a panel",
                              "something lies over its middle at " + describe(part) + ", yet a screen reader is given it"});
        }
    }
    return faults;
}

inline std::vector<Fault> screenReaderFaults(desktop::DesktopWindow& window) {
    GtkWidget* stage = gtk_window_get_child(window.gtkWindow());
    auto faults = accessibleNameFaults(window, stage);
    auto covered = coveredButReadFaults(window, stage);
    faults.insert(faults.end(), covered.begin(), covered.end());
    return faults;
}

}  // namespace tq::test
