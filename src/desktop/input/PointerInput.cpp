/*
 * Defines a widget type whose contains hook always answers no, so only its children take pointer
 * input, laid out by a box layout manager, plus helpers that tune how pointer gestures and the
 * wheel reach widgets. cancelClicksOnDrag adds one capture-phase drag gesture per widget, which
 * resets that widget's active click gestures once the pointer has moved past the drag threshold;
 * onTap connects a handler on top of it. takeWheel switches a widget's scroll controllers off by
 * setting their phase to none, and remembers each controller's first phase as object data so a
 * later call can restore it.
 */
#include "desktop/input/PointerInput.h"

#include <cmath>

#include "desktop/Signals.h"

struct _TqClearBox {
    GtkWidget parent_instance;
};

G_BEGIN_DECLS
#define TQ_TYPE_CLEAR_BOX (tq_clear_box_get_type())
G_DECLARE_FINAL_TYPE(TqClearBox, tq_clear_box, TQ, CLEAR_BOX, GtkWidget)
G_END_DECLS

G_DEFINE_TYPE(TqClearBox, tq_clear_box, GTK_TYPE_WIDGET)

namespace {

// Children are unparented before chaining up, because a custom GtkWidget must drop its own
// children; each unparent removes the first child, so the loop ends once none is left.
void clearBoxDispose(GObject* object) {
    GtkWidget* widget = GTK_WIDGET(object);
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
    G_OBJECT_CLASS(tq_clear_box_parent_class)->dispose(object);
}

// GTK asks the children first: only where none of them is, the box would take the click.
gboolean clearBoxContains(GtkWidget*, double, double) { return FALSE; }

}  // namespace

// The box layout manager set here is the one clearBoxNew later gives its orientation and spacing.
static void tq_clear_box_class_init(TqClearBoxClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = clearBoxDispose;
    GTK_WIDGET_CLASS(klass)->contains = clearBoxContains;
    gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), GTK_TYPE_BOX_LAYOUT);
}

static void tq_clear_box_init(TqClearBox*) {}

namespace tq::desktop {

namespace {

// Object data keys: the first marks a widget that already has its drag gesture, the second holds a
// scroll controller's original phase.
constexpr const char* kCancelsKey = "tq-cancels-clicks-on-drag";
constexpr const char* kWheelPhaseKey = "tq-wheel-phase";

// Calls `each` with every event controller of `widget`.
template <class Each>
void forEachController(GtkWidget* widget, const Each& each) {
    // The observed list and each item fetched from it come back as new references, which is why
    // both are unreffed.
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = GTK_EVENT_CONTROLLER(g_list_model_get_item(controllers, i));
        each(controller);
        g_object_unref(controller);
    }
    g_object_unref(controllers);
}

// The offsets are measured from the press point, so the distance is taken whole: dx 6 and dy 6
// give about 8.49, past a slack of 8, and every active click gesture is reset; other gestures are
// left as they are.
void forgetClicks(GtkGestureDrag* drag, double dx, double dy, gpointer) {
    if (std::hypot(dx, dy) <= pointerSlack()) return;
    GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(drag));
    forEachController(widget, [](GtkEventController* controller) {
        if (GTK_IS_GESTURE_CLICK(controller) && gtk_gesture_is_active(GTK_GESTURE(controller))) {
            gtk_event_controller_reset(controller);
        }
    });
}

}  // namespace

// Falls back to 8 when there are no default settings.
double pointerSlack() {
    int threshold = 8;
    if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-dnd-drag-threshold", &threshold, nullptr);
    return threshold;
}

// The data mark keeps repeated calls from stacking a second drag gesture on the same widget.
void cancelClicksOnDrag(GtkWidget* widget) {
    if (g_object_get_data(G_OBJECT(widget), kCancelsKey)) return;
    g_object_set_data(G_OBJECT(widget), kCancelsKey, GINT_TO_POINTER(1));
    GtkGesture* drag = gtk_gesture_drag_new();
    // Before the widget's own gestures hear the motion; it never claims the press for itself.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drag), GTK_PHASE_CAPTURE);
    // No user data is needed: the callback finds the widget through the gesture.
    g_signal_connect(drag, "drag-update", G_CALLBACK(forgetClicks), nullptr);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(drag));
}

// Orientation and spacing go through the layout manager, since this widget type has no box API of
// its own.
GtkWidget* clearBoxNew(GtkOrientation orientation, int spacing) {
    GtkWidget* box = GTK_WIDGET(g_object_new(TQ_TYPE_CLEAR_BOX, nullptr));
    GtkLayoutManager* layout = gtk_widget_get_layout_manager(box);
    gtk_orientable_set_orientation(GTK_ORIENTABLE(layout), orientation);
    gtk_box_layout_set_spacing(GTK_BOX_LAYOUT(layout), guint(spacing));
    return box;
}

// The drag canceller goes on first, so a press that became a drag never emits clicked; returns the
// id that onSignal gives.
gulong onTap(GtkWidget* button, std::function<void()> handler) {
    cancelClicksOnDrag(button);
    return onSignal(button, "clicked", std::move(handler));
}

// Only scroll controllers are touched; every other controller of the widget keeps its phase.
void takeWheel(GtkWidget* widget, bool takes) {
    forEachController(widget, [takes](GtkEventController* controller) {
        if (!GTK_IS_EVENT_CONTROLLER_SCROLL(controller)) return;
        // The phase GTK gave it is kept (plus one, so that none is not "no phase kept").
        auto* object = G_OBJECT(controller);
        if (!g_object_get_data(object, kWheelPhaseKey)) {
            const int phase = gtk_event_controller_get_propagation_phase(controller);
            g_object_set_data(object, kWheelPhaseKey, GINT_TO_POINTER(phase + 1));
        }
        // Later calls read the stored phase, never the current one, so takes false then takes true
        // restores the first phase rather than none.
        const auto own = GtkPropagationPhase(GPOINTER_TO_INT(g_object_get_data(object, kWheelPhaseKey)) - 1);
        gtk_event_controller_set_propagation_phase(controller, takes ? own : GTK_PHASE_NONE);
    });
}

}  // namespace tq::desktop
