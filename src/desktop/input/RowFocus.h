#pragma once

// The keyboard focus on a table's row while the table makes its rows anew under it (its rows
// loaded again as the visitor's position comes in, say): the new cell in the focused row's place
// takes the focus back, as the person left it, rather than the focus falling out of the window (or
// GTK handing it to the first row it finds) and the next Tab starting again from there.

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/ui/TableView.h"

namespace tq::desktop {

class Mirror;

class RowFocus {
public:
    explicit RowFocus(Mirror& mirror);
    ~RowFocus();
    RowFocus(const RowFocus&) = delete;
    RowFocus& operator=(const RowFocus&) = delete;

    // The window's focus is now on `focus` (or none), put there by a person or the program.
    void focusChanged(GtkWidget* focus);
    // Once the focused row's cell has gone from the window: the cell now in its place, when the
    // table has made it and `layer` shows it; none otherwise (and none any more once the row or
    // its table has gone for good).
    GtkWidget* rowFoundAgain(GtkWidget* layer);

private:
    bool rowWent() const;
    void forget();

    Mirror& mirror_;
    // The row the focus is on: its table, its place and its cell's widget.
    std::weak_ptr<View> table_;
    std::optional<IndexPath> at_;
    GWeakRef row_;
};

}  // namespace tq::desktop
