#include "desktop/ViewWidget.h"

#include "desktop/ArrangementLayout.h"

#include <utility>

struct _TqViewWidget {
    GtkWidget parent_instance;
    tq::desktop::ViewWidgetState* state;
};

G_BEGIN_DECLS
#define TQ_TYPE_VIEW_WIDGET (tq_view_widget_get_type())
G_DECLARE_FINAL_TYPE(TqViewWidget, tq_view_widget, TQ, VIEW_WIDGET, GtkWidget)
G_END_DECLS

G_DEFINE_TYPE(TqViewWidget, tq_view_widget, GTK_TYPE_WIDGET)

namespace {

GdkRGBA rgba(const tq::Color& c) {
    return GdkRGBA{float(c.red), float(c.green), float(c.blue), float(c.alpha)};
}

void viewWidgetDispose(GObject* object) {
    GtkWidget* widget = GTK_WIDGET(object);
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
    G_OBJECT_CLASS(tq_view_widget_parent_class)->dispose(object);
}

void viewWidgetFinalize(GObject* object) {
    delete TQ_VIEW_WIDGET(object)->state;
    G_OBJECT_CLASS(tq_view_widget_parent_class)->finalize(object);
}

// The control whose focus ring a view widget draws: the widget with the keyboard focus, or the GTK
// control holding it (an entry holds its text), when no view widget nearer to it holds it; only
// while the window marks the focus (Tab moved it). KeyboardFocus has the view widget drawn again
// when that changes.
GtkWidget* ringedControl(GtkWidget* widget) {
    GtkRoot* root = gtk_widget_get_root(widget);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    if (!focus || (focus != widget && !gtk_widget_is_ancestor(focus, widget))) return nullptr;
    if (!(gtk_widget_get_state_flags(focus) & GTK_STATE_FLAG_FOCUS_VISIBLE)) return nullptr;
    GtkWidget* ringed = focus;
    for (GtkWidget* w = focus; w != widget; w = gtk_widget_get_parent(w)) {
        if (TQ_IS_VIEW_WIDGET(w)) return nullptr;
        if (GTK_IS_BUTTON(w) || GTK_IS_RANGE(w) || GTK_IS_SWITCH(w) || GTK_IS_ENTRY(w)) ringed = w;
    }
    return ringed;
}

// The keyboard's focus ring round `ringed`, over everything the view widget draws: a deep blue line
// outside a white one, so that one of them stands out of any colour, light, mid or dark, and the
// blue of a button's included.
void snapshotFocusRing(GtkWidget* widget, GtkWidget* ringed, GtkSnapshot* snapshot) {
    graphene_rect_t at;
    if (!gtk_widget_compute_bounds(ringed, widget, &at) || at.size.width < 8 || at.size.height < 8) return;
    constexpr float kLine = 2;
    // Round the control, where the view has room beside it (a title's button hugs its text, which
    // a ring drawn inside would cover), else inside its edge.
    const graphene_rect_t room = GRAPHENE_RECT_INIT(0, 0, float(gtk_widget_get_width(widget)), float(gtk_widget_get_height(widget)));
    graphene_rect_t around;
    graphene_rect_inset_r(&at, -2 * kLine, -2 * kLine, &around);
    graphene_rect_intersection(&around, &room, &at);
    const GdkRGBA blue{0x0a / 255.0f, 0x3d / 255.0f, 0x91 / 255.0f, 1}, white{1, 1, 1, 1};
    for (const auto& [inset, color] : {std::pair{0.0f, blue}, std::pair{kLine, white}}) {
        graphene_rect_t line;
        graphene_rect_inset_r(&at, inset, inset, &line);
        GskRoundedRect ring;
        gsk_rounded_rect_init_from_rect(&ring, &line, 0);
        const float widths[4] = {kLine, kLine, kLine, kLine};
        const GdkRGBA colors[4] = {color, color, color, color};
        gtk_snapshot_append_border(snapshot, &ring, widths, colors);
    }
}

void viewWidgetSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    const auto& look = TQ_VIEW_WIDGET(widget)->state->look;
    const float w = float(gtk_widget_get_width(widget));
    const float h = float(gtk_widget_get_height(widget));
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, w, h);
    GskRoundedRect outline;
    gsk_rounded_rect_init_from_rect(&outline, &bounds, float(look.cornerRadius));
    const bool rounded = look.cornerRadius > 0;
    if (look.background && look.background->alpha > 0) {
        GdkRGBA color = rgba(*look.background);
        if (rounded) {
            gtk_snapshot_push_rounded_clip(snapshot, &outline);
            gtk_snapshot_append_color(snapshot, &color, &bounds);
            gtk_snapshot_pop(snapshot);
        } else {
            gtk_snapshot_append_color(snapshot, &color, &bounds);
        }
    }
    const bool clips = gtk_widget_get_overflow(widget) == GTK_OVERFLOW_HIDDEN && rounded;
    if (clips) gtk_snapshot_push_rounded_clip(snapshot, &outline);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        gtk_widget_snapshot_child(widget, child, snapshot);
    }
    if (clips) gtk_snapshot_pop(snapshot);
    if (look.borderWidth > 0 && look.borderColor) {
        const float b = float(look.borderWidth);
        const float widths[4] = {b, b, b, b};
        GdkRGBA color = rgba(*look.borderColor);
        const GdkRGBA colors[4] = {color, color, color, color};
        gtk_snapshot_append_border(snapshot, &outline, widths, colors);
    }
    if (GtkWidget* ringed = ringedControl(widget)) snapshotFocusRing(widget, ringed, snapshot);
}

}  // namespace

static void tq_view_widget_class_init(TqViewWidgetClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = viewWidgetDispose;
    G_OBJECT_CLASS(klass)->finalize = viewWidgetFinalize;
    GTK_WIDGET_CLASS(klass)->snapshot = viewWidgetSnapshot;
    gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), TQ_TYPE_ARRANGEMENT_LAYOUT);
    gtk_widget_class_set_css_name(GTK_WIDGET_CLASS(klass), "tqview");
    // A view that only lays out is a group without a name: screen readers pass over it.
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

static void tq_view_widget_init(TqViewWidget* self) { self->state = new tq::desktop::ViewWidgetState(); }

namespace tq::desktop {

GtkWidget* viewWidgetNew(GtkAccessibleRole role) {
    return GTK_WIDGET(g_object_new(TQ_TYPE_VIEW_WIDGET, "accessible-role", role, nullptr));
}

bool isViewWidget(GtkWidget* widget) { return widget && TQ_IS_VIEW_WIDGET(widget); }

ViewWidgetState& viewWidgetState(GtkWidget* widget) { return *TQ_VIEW_WIDGET(widget)->state; }

void viewWidgetSetContent(GtkWidget* widget, GtkWidget* content) {
    auto& state = viewWidgetState(widget);
    if (state.content == content) return;
    if (state.content) gtk_widget_unparent(state.content);
    state.content = content;
    // The content lies below the subviews' widgets.
    if (content) gtk_widget_insert_after(content, widget, nullptr);
    gtk_widget_queue_resize(widget);
}

void viewWidgetSetOverlay(GtkWidget* widget, GtkWidget* overlay) {
    auto& state = viewWidgetState(widget);
    if (state.overlay == overlay) return;
    if (state.overlay) gtk_widget_unparent(state.overlay);
    state.overlay = overlay;
    // Last, so that it is drawn, and picked, above the subviews' widgets (which the mirror places
    // after the content and one after another, never at the end).
    if (overlay) gtk_widget_insert_before(overlay, widget, nullptr);
    gtk_widget_queue_resize(widget);
}

void viewWidgetSetLook(GtkWidget* widget, const ViewLook& look) {
    auto& state = viewWidgetState(widget);
    if (state.look == look) return;
    state.look = look;
    gtk_widget_queue_draw(widget);
}

}  // namespace tq::desktop
