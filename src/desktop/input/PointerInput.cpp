#include "desktop/input/PointerInput.h"

#include <cmath>

#include "desktop/Signals.h"

namespace tq::desktop {

namespace {

constexpr const char* kCancelsKey = "tq-cancels-clicks-on-drag";
constexpr const char* kWheelPhaseKey = "tq-wheel-phase";

// Calls `each` with every event controller of `widget`.
template <class Each>
void forEachController(GtkWidget* widget, const Each& each) {
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = GTK_EVENT_CONTROLLER(g_list_model_get_item(controllers, i));
        each(controller);
        g_object_unref(controller);
    }
    g_object_unref(controllers);
}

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

double pointerSlack() {
    int threshold = 8;
    if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-dnd-drag-threshold", &threshold, nullptr);
    return threshold;
}

void cancelClicksOnDrag(GtkWidget* widget) {
    if (g_object_get_data(G_OBJECT(widget), kCancelsKey)) return;
    g_object_set_data(G_OBJECT(widget), kCancelsKey, GINT_TO_POINTER(1));
    GtkGesture* drag = gtk_gesture_drag_new();
    // Before the widget's own gestures hear the motion; it never claims the press for itself.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drag), GTK_PHASE_CAPTURE);
    g_signal_connect(drag, "drag-update", G_CALLBACK(forgetClicks), nullptr);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(drag));
}

gulong onTap(GtkWidget* button, std::function<void()> handler) {
    cancelClicksOnDrag(button);
    return onSignal(button, "clicked", std::move(handler));
}

void takeWheel(GtkWidget* widget, bool takes) {
    forEachController(widget, [takes](GtkEventController* controller) {
        if (!GTK_IS_EVENT_CONTROLLER_SCROLL(controller)) return;
        // The phase GTK gave it is kept (plus one, so that none is not "no phase kept").
        auto* object = G_OBJECT(controller);
        if (!g_object_get_data(object, kWheelPhaseKey)) {
            const int phase = gtk_event_controller_get_propagation_phase(controller);
            g_object_set_data(object, kWheelPhaseKey, GINT_TO_POINTER(phase + 1));
        }
        const auto own = GtkPropagationPhase(GPOINTER_TO_INT(g_object_get_data(object, kWheelPhaseKey)) - 1);
        gtk_event_controller_set_propagation_phase(controller, takes ? own : GTK_PHASE_NONE);
    });
}

}  // namespace tq::desktop
