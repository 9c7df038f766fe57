#include "desktop/input/RowFocus.h"

#include "desktop/Mirror.h"
#include "desktop/input/FocusGeometry.h"

namespace tq::desktop {

RowFocus::RowFocus(Mirror& mirror) : mirror_(mirror) { g_weak_ref_init(&row_, nullptr); }

RowFocus::~RowFocus() { g_weak_ref_clear(&row_); }

void RowFocus::forget() {
    at_.reset();
    table_.reset();
    g_weak_ref_set(&row_, nullptr);
}

// Whether the focused row's cell has gone from the window (the mirror dropped it).
bool RowFocus::rowWent() const {
    if (!at_) return false;
    gpointer held = g_weak_ref_get(const_cast<GWeakRef*>(&row_));
    const bool stands = held && gtk_widget_get_root(GTK_WIDGET(held)) && mirror_.viewFor(GTK_WIDGET(held));
    if (held) g_object_unref(held);
    return !stands;
}

void RowFocus::focusChanged(GtkWidget* focus) {
    for (GtkWidget* w = focus; w; w = gtk_widget_get_parent(w)) {
        auto cell = std::dynamic_pointer_cast<TableViewCell>(mirror_.viewFor(w));
        if (!cell) continue;
        auto* table = dynamic_cast<TableView*>(cell->superview());
        auto at = table ? table->indexPathForCell(*cell) : std::nullopt;
        if (!at) break;
        // While the focused row is being made anew, only its own new cell stands for it: another
        // row taking the focus then is GTK's choice, not the person's.
        if (rowWent() && (table_.lock().get() != table || at_ != at)) return;
        table_ = table->weak_from_this();
        at_ = at;
        g_weak_ref_set(&row_, w);
        return;
    }
    if (!rowWent()) forget();
}

GtkWidget* RowFocus::rowFoundAgain(GtkWidget* layer) {
    if (!rowWent()) return nullptr;
    auto table = std::dynamic_pointer_cast<TableView>(table_.lock());
    GtkWidget* tableWidget = table ? mirror_.widgetFor(*table) : nullptr;
    if (!tableWidget || !contains(layer, tableWidget) || table->numberOfSections() <= at_->section ||
        table->numberOfRows(at_->section) <= at_->row) {
        forget();  // the row has gone, or its table is no longer on top
        return nullptr;
    }
    // Not made yet: found at a later flush.
    auto cell = table->cellForRowAt(*at_);
    GtkWidget* widget = cell ? mirror_.widgetFor(*cell) : nullptr;
    return widget && gtk_widget_get_mapped(widget) ? widget : nullptr;
}

}  // namespace tq::desktop
