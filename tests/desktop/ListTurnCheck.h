#pragma once

// The turn check (6) and the scroll check (5) met together: a list scrolled to its end and then
// turned, and turned back, must still show every row. A list that keeps the height and width it
// had before the turn builds rows for a part of itself that the window no longer shows, at a
// width the window no longer has, and the rows it lacks cannot be scrolled back (the content may
// no longer need scrolling at all). For each list a person can scroll now: scrolled to its end,
// the device turns; the rows the window shows must each be drawn, within the list's width, and
// scrolled to its end again the list shows its last row whole; then the same after turning back.

#include <gtk/gtk.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowClassChecks.h"

namespace tq::test {

inline void scrollToTheEnd(GtkWidget* scrolled, const std::function<void()>& settle) {
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    // Twice: a table makes its rows as they come in sight, which may lengthen its content.
    for (int pass = 0; pass < 2; ++pass) {
        gtk_adjustment_set_value(v, gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v));
        settle();
    }
}

// What is wrong with the rows of `table` as the window shows them now (empty when nothing is).
inline std::string rowsShownWrong(desktop::Mirror& mirror, TableView& table) {
    GtkWidget* scrolled = scrolledWindowOf(mirror, table);
    if (!scrolled || !gtk_widget_get_mapped(scrolled)) return "the list is not drawn";
    const double shownTop = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled)));
    const double shownHeight = gtk_widget_get_height(scrolled);
    const double width = gtk_widget_get_width(scrolled);
    if (std::abs(shownTop - table.contentOffset().y) > 1) {
        return "the window shows the list from " + std::to_string(int(shownTop)) + " where its rows are made from " +
               std::to_string(int(table.contentOffset().y));
    }
    for (int section = 0; section < table.numberOfSections(); ++section) {
        for (int row = 0; row < table.numberOfRows(section); ++row) {
            const auto rect = table.rectForRow({section, row});
            if (!rect || rect->height() < 1) continue;
            const bool inSight = rect->origin.y + rect->height() > shownTop + 1 && rect->origin.y < shownTop + shownHeight - 1;
            if (!inSight) continue;
            const std::string name = "row " + std::to_string(section) + "." + std::to_string(row);
            auto cell = table.cellForRowAt({section, row});
            GtkWidget* drawn = cell ? mirror.widgetFor(*cell) : nullptr;
            if (!drawn || !gtk_widget_get_mapped(drawn)) return name + " is in sight but not drawn";
            const Area at = areaOf(drawn, scrolled);
            if (std::abs(at.width - width) > 1.5) {
                return name + " is " + std::to_string(int(at.width)) + " points wide in a list " +
                       std::to_string(int(width)) + " wide";
            }
            // Nothing of the row runs past the list's sides (a text laid out at the old width).
            for (GtkWidget* w : mappedWidgets({drawn}, [](GtkWidget* w) { return GTK_IS_LABEL(w) || GTK_IS_PICTURE(w); })) {
                const Area part = areaOf(w, scrolled);
                if (part.width >= 1 && (part.x < -1.5 || part.right() > width + 1.5)) {
                    auto view = owningView(mirror, w);
                    return name + ": " + (view ? viewName(*view) : std::string("a part")) + " lies at " + describe(part) +
                           ", past the list's width " + std::to_string(int(width));
                }
            }
        }
    }
    return "";
}

// `turnDevice` turns the device and lets the window draw; `settle` only lets it draw.
inline std::vector<Fault> listTurnFaults(desktop::DesktopWindow& window, const std::function<void()>& turnDevice,
                                         const std::function<void()>& settle) {
    auto& mirror = window.mirror();
    std::vector<std::shared_ptr<TableView>> lists;
    for (const auto& scroll : scrollableViews(window)) {
        auto table = std::dynamic_pointer_cast<TableView>(scroll);
        if (table && lastRowOfTable(mirror, *table)) lists.push_back(table);
    }
    std::vector<Fault> faults;
    for (const auto& table : lists) {
        const std::string name = viewName(*table) + " scrolled to its end and turned";
        GtkWidget* scrolled = scrolledWindowOf(mirror, *table);
        if (!scrolled) continue;
        const double start = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled)));
        bool found = false;
        for (const char* turn : {"turned", "turned back"}) {
            scrolled = scrolledWindowOf(mirror, *table);
            if (!scrolled || !gtk_widget_get_mapped(scrolled)) break;
            scrollToTheEnd(scrolled, settle);
            turnDevice();
            std::string wrong = rowsShownWrong(mirror, *table);
            if (wrong.empty()) {
                // Scrolled to its end again, the list shows its last row whole.
                for (const auto& fault : scrollFaults(window, settle)) {
                    if (fault.subject == viewName(*table)) wrong = fault.detail;
                }
            }
            if (!wrong.empty() && !found) {
                faults.push_back({"turn", name, std::string(turn) + ": " + wrong});
                found = true;
            }
        }
        scrolled = scrolledWindowOf(mirror, *table);
        if (scrolled) {
            gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled)), start);
            settle();
        }
    }
    return faults;
}

}  // namespace tq::test
