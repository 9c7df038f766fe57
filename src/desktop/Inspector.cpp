/*
 * Answers inspection requests that arrive as one text line on a Unix socket, replying with one
 * JSON line and then closing the connection. "tree" walks the mirrored view hierarchy and reports
 * each shown view's kind, identifier, text, image and place in window pixels, with whether a click
 * at its centre reaches it. It also reports the buttons and labels GTK draws without views of
 * their own, and the mapped dialog's texts and buttons. "page <identifier> <selector>" runs a
 * script in the named shown web view and maps the matching elements into window pixels. Each
 * connection waits in waiting_ under its own id until its reply arrives, which may come after
 * asynchronous JavaScript.
 */
#include "desktop/Inspector.h"

#include <cxxabi.h>
#include <gdk/x11/gdkx.h>
#include <gio/gunixsocketaddress.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "desktop/DesktopWindow.h"
#include "desktop/UnixSocketService.h"
#include "desktop/Mirror.h"
#include "desktop/presenters/Presenters.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace tq::desktop {
namespace {

using nlohmann::json;

// Uses the dynamic type, because typeid on a polymorphic reference names the most derived class.
// Falls back to the mangled name when demangling fails. Only a leading "tq::" is stripped, so
// "tq::Label" gives "Label" and "tq::desktop::X" gives "desktop::X".
template <class T>
std::string kindName(const T& object) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so std::free is the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 && name ? name.get() : typeid(object).name();
    // An rfind at position 0 is a prefix test.
    if (text.rfind("tq::", 0) == 0) text = text.substr(4);
    return text;
}

// Views of other kinds give an empty string. An empty text field reports its placeholder, and a
// switch reports "on" or "off".
std::string textOf(const View& view) {
    if (auto* label = dynamic_cast<const Label*>(&view)) return label->text();
    if (auto* button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
    if (auto* field = dynamic_cast<const TextField*>(&view)) return field->text().empty() ? field->placeholder() : field->text();
    if (auto* toggle = dynamic_cast<const Switch*>(&view)) return toggle->isOn() ? "on" : "off";
    if (auto* segments = dynamic_cast<const SegmentedControl*>(&view)) {
        std::string text;
        for (int i = 0; i < segments->numberOfSegments(); ++i) {
            if (i) text += "|";
            // A segment without a title still keeps its separator: titles A, none and C give
            // "A||C".
            text += segments->titleForSegment(i).value_or("");
        }
        return text;
    }
    return {};
}

// The picture a view shows: a bundle name, a file or an address.
std::string imageOf(const View& view) {
    std::optional<Image> image;
    if (auto* button = dynamic_cast<const Button*>(&view)) image = button->currentImage();
    if (auto* picture = dynamic_cast<const ImageView*>(&view)) image = picture->image();
    return image ? image->name : std::string();
}

// Where a widget lies in its X window, and whether a click at its centre reaches it.
struct Placement {
    bool onScreen = false;
    double x = 0, y = 0, w = 0, h = 0;
    bool hit = false;
};

// An unmapped widget, or one outside any native, keeps the default placement: not on screen, all
// zeros, no hit. The bounds are taken relative to the native and shifted by the surface transform
// into surface pixels. With origin (10,20), size 100x40 and transform (0,37), x=10 and y=57.
Placement placementOf(GtkWidget* widget) {
    Placement place;
    GtkNative* native = gtk_widget_get_native(widget);
    if (!native || !gtk_widget_get_mapped(widget)) return place;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget, GTK_WIDGET(native), &bounds)) return place;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    place.onScreen = true;
    place.x = bounds.origin.x + sx;
    place.y = bounds.origin.y + sy;
    place.w = bounds.size.width;
    place.h = bounds.size.height;
    // Picking works in the native's own coordinates, without the surface transform. In the example
    // above it picks at (60,40).
    GtkWidget* picked = gtk_widget_pick(GTK_WIDGET(native), bounds.origin.x + bounds.size.width / 2,
                                        bounds.origin.y + bounds.size.height / 2, GTK_PICK_DEFAULT);
    // A pick that lands on a descendant, such as a button's inner label, still counts as reaching
    // the widget.
    place.hit = picked && (picked == widget || gtk_widget_is_ancestor(picked, widget));
    return place;
}

// Takes the entry by value and returns it with the five placement fields added.
json placed(json entry, const Placement& place) {
    entry["x"] = place.x;
    entry["y"] = place.y;
    entry["w"] = place.w;
    entry["h"] = place.h;
    entry["hit"] = place.hit;
    return entry;
}

// The first text drawn below `widget` (of those shown: a back button draws one of its titles).
std::string firstLabelText(GtkWidget* widget) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        // Children that are not child-visible are skipped, such as the title a back button is not
        // showing.
        if (!gtk_widget_get_child_visible(child)) continue;
        if (GTK_IS_LABEL(child)) return gtk_label_get_text(GTK_LABEL(child));
        if (auto text = firstLabelText(child); !text.empty()) return text;
    }
    return {};
}

std::string buttonText(GtkWidget* button) {
    // The label property wins. A button without one has its first drawn label read instead.
    if (const char* label = gtk_button_get_label(GTK_BUTTON(button))) return label;
    return firstLabelText(button);
}

// The buttons and texts GTK draws below `widget` that stand for no view of their own (a segment,
// a bar button, an alert's action), down to the next mirrored view.
void collectParts(GtkWidget* widget, const Mirror* mirror, json& buttons, json* texts) {
    // A child that has a mirrored view is skipped along with its subtree, because collectViews
    // lists it itself. With a null mirror, as for a dialog, nothing is skipped.
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (mirror && mirror->viewFor(child)) continue;
        if (!gtk_widget_get_mapped(child)) continue;
        // A button is a leaf here, so its inner labels never reach texts.
        if (GTK_IS_BUTTON(child)) {
            buttons.push_back(placed({{"text", buttonText(child)}}, placementOf(child)));
            continue;
        }
        // When texts is null, labels are ignored, but the walk still descends into them.
        if (texts && GTK_IS_LABEL(child)) texts->push_back(gtk_label_get_text(GTK_LABEL(child)));
        collectParts(child, mirror, buttons, texts);
    }
}

// Runs depth-first with each parent before its children. A hidden view prunes its whole subtree. A
// view that has no widget, or is off screen, is left out, but its subviews are still visited.
void collectViews(View& view, const Mirror& mirror, json& out) {
    if (view.isHidden()) return;
    if (GtkWidget* widget = mirror.widgetFor(view)) {
        Placement place = placementOf(widget);
        if (place.onScreen) {
            json entry = placed({{"kind", kindName(view)}, {"id", view.identifier()}, {"text", textOf(view)}}, place);
            if (auto image = imageOf(view); !image.empty()) entry["image"] = image;
            // Which segment is chosen: a click on a segment shows its effect here.
            if (auto* segments = dynamic_cast<const SegmentedControl*>(&view)) {
                entry["selected"] = segments->selectedSegmentIndex();
            }
            json parts = json::array();
            collectParts(widget, &mirror, parts, nullptr);
            if (!parts.empty()) entry["parts"] = std::move(parts);
            out.push_back(std::move(entry));
        }
    }
    for (const auto& child : view.subviews()) collectViews(*child, mirror, out);
}

// Gives an empty string when nothing is presented. A navigation controller reports its visible
// controller instead of itself.
std::string screenName(const Window& window) {
    auto top = window.topPresentedViewController();
    if (!top) return {};
    if (auto* nav = dynamic_cast<NavigationController*>(top.get())) {
        if (auto visible = nav->visibleViewController()) return kindName(*visible);
    }
    return kindName(*top);
}

json tree(const DesktopWindow& window) {
    json reply;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gtkWindow()));
    // Gives 0 when there is no surface or it is not an X11 surface.
    reply["xid"] = surface && GDK_IS_X11_SURFACE(surface) ? gdk_x11_surface_get_xid(surface) : 0;
    // "settled" is false while the window still has changes pending.
    reply["settled"] = !window.hasPendingChanges();
    reply["screen"] = screenName(window.mirror().window());
    json views = json::array();
    collectViews(window.mirror().window(), window.mirror(), views);
    reply["views"] = std::move(views);
    // Stays null unless a dialog exists and is mapped.
    reply["dialog"] = nullptr;
    if (GtkWidget* dialog = window.presenters().dialog(); dialog && gtk_widget_get_mapped(dialog)) {
        json buttons = json::array(), texts = json::array();
        collectParts(dialog, nullptr, buttons, &texts);
        reply["dialog"] = {{"texts", texts}, {"buttons", buttons}};
    }
    return reply;
}

// The first shown web view with this identifier, and the widget that draws it.
std::pair<WebView*, GtkWidget*> shownWebView(View& view, const Mirror& mirror, const std::string& identifier) {
    if (view.isHidden()) return {};
    if (auto* page = dynamic_cast<WebView*>(&view); page && view.identifier() == identifier) {
        GtkWidget* widget = mirror.widgetFor(view);
        if (widget && placementOf(widget).onScreen) return {page, widget};
    }
    for (const auto& child : view.subviews()) {
        if (auto found = shownWebView(*child, mirror, identifier); found.first) return found;
    }
    return {};
}

// Lists the page's elements that match a selector, where the page lays them out and whether a
// click at their centre reaches them inside the page. Each also gets a spot where a click reaches
// it with a margin around, nothing else lying on top there (the centre when it can), or none: a
// pin half under another is tapped where it shows. It only reads the page.
std::string elementsScript(const std::string& selector) {
    // The selector goes through json::dump, so it reaches the page as a quoted JavaScript string
    // with its quotes and backslashes escaped. The spot search tries offsets of 0, -1/8, +1/8,
    // -2/8 … +4/8 of the size on each axis, spreading out from the centre. Each point is clamped
    // inside a margin of min(3, w/4, h/4), so a 20x8 element gets a margin of 2. Elements with no
    // width or height are skipped.
    return "(function (selector) {"
           "  var found = [];"
           "  var list = document.querySelectorAll(selector);"
           "  function reaches(e, x, y) {"
           "    var top = document.elementFromPoint(x, y);"
           "    return !!top && (top === e || e.contains(top));"
           "  }"
           "  function spotOf(e, r) {"
           "    var margin = Math.min(3, r.width / 4, r.height / 4);"
           "    for (var row = 0; row <= 8; row++) {"
           "      for (var column = 0; column <= 8; column++) {"
           "        var dx = (column % 2 ? -1 : 1) * Math.ceil(column / 2) / 8, dy = (row % 2 ? -1 : 1) * Math.ceil(row / 2) / 8;"
           "        var x = r.left + r.width * (0.5 + dx), y = r.top + r.height * (0.5 + dy);"
           "        x = Math.min(Math.max(x, r.left + margin), r.right - margin);"
           "        y = Math.min(Math.max(y, r.top + margin), r.bottom - margin);"
           "        if (reaches(e, x, y) && reaches(e, x - margin, y) && reaches(e, x + margin, y) &&"
           "            reaches(e, x, y - margin) && reaches(e, x, y + margin)) { return {x: x, y: y}; }"
           "      }"
           "    }"
           "    return null;"
           "  }"
           "  for (var i = 0; i < list.length; i++) {"
           "    var e = list[i], r = e.getBoundingClientRect();"
           "    if (r.width <= 0 || r.height <= 0) { continue; }"
           "    found.push({x: r.left, y: r.top, w: r.width, h: r.height,"
           "                hit: reaches(e, r.left + r.width / 2, r.top + r.height / 2), spot: spotOf(e, r),"
           "                text: e.textContent || '', title: e.getAttribute('title') || '',"
           "                src: e.getAttribute('src') || '', classes: String(e.className || '')});"
           "  }"
           "  return JSON.stringify(found);"
           "})(" + json(selector).dump() + ")";
}

// The page's elements moved into the X window's pixels; an element is hit when a click at its
// centre reaches it inside the page and nothing of the window covers the page there, and its spot
// is kept only where nothing of the window covers the page either.
json placedElements(const std::string& found, GtkWidget* widget) {
    // Passing false makes parse return a discarded value instead of throwing, so bad JSON ends up
    // at the error below.
    json elements = json::parse(found, nullptr, false);
    if (!elements.is_array()) return json{{"error", "the page answered no list of elements"}};
    GtkNative* native = gtk_widget_get_native(widget);
    graphene_rect_t bounds;
    // The widget is held by a reference but may have been unmapped while the script ran.
    if (!native || !gtk_widget_compute_bounds(widget, GTK_WIDGET(native), &bounds)) {
        return json{{"error", "the web view is no longer shown"}};
    }
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    auto reached = [&](double x, double y) {
        GtkWidget* picked = gtk_widget_pick(GTK_WIDGET(native), x, y, GTK_PICK_DEFAULT);
        return picked && (picked == widget || gtk_widget_is_ancestor(picked, widget));
    };
    for (auto& element : elements) {
        // The page reports its rectangles relative to its viewport, so adding the widget's origin
        // gives native coordinates for picking. With origin (0,50), x=10, y=5, w=20, h=10 and
        // transform (0,37), the pick is at (20,60) and the reported y is 92.
        const double x = bounds.origin.x + element.value("x", 0.0), y = bounds.origin.y + element.value("y", 0.0);
        const double w = element.value("w", 0.0), h = element.value("h", 0.0);
        element["x"] = x + sx;
        element["y"] = y + sy;
        // Both the page's hit and GTK's pick must agree.
        element["hit"] = reached(x + w / 2, y + h / 2) && element.value("hit", false);
        // A spot the script left null is kept as null. Only an object spot is checked against the
        // window.
        const json spot = element.value("spot", json());
        if (spot.is_object()) {
            const double px = bounds.origin.x + spot.value("x", 0.0), py = bounds.origin.y + spot.value("y", 0.0);
            element["spot"] = reached(px, py) ? json{{"x", px + sx}, {"y", py + sy}} : json();
        }
    }
    return json{{"elements", std::move(elements)}};
}

// Appends the newline and loops over partial sends. It stops at the first error or zero-byte send,
// then closes the stream either way. The caller still owns its reference.
void sendLine(GSocketConnection* connection, const std::string& text) {
    GSocket* socket = g_socket_connection_get_socket(connection);
    const std::string reply = text + "\n";
    size_t sent = 0;
    while (sent < reply.size()) {
        gssize wrote = g_socket_send(socket, reply.data() + sent, reply.size() - sent, nullptr, nullptr);
        if (wrote <= 0) break;
        sent += size_t(wrote);
    }
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
}

// Takes the line up to its newline. Reading stops after 4096 bytes have arrived, or at end of
// stream, error or timeout. Whatever was read is answered, so an empty line gets "unknown request:
// ".
gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* inspector = static_cast<Inspector*>(data);
    GSocket* socket = g_socket_connection_get_socket(connection);
    // The client writes its line as soon as it connects; a silent one is dropped after a while.
    g_socket_set_timeout(socket, 5);
    std::string request;
    char buffer[256];
    while (request.find('\n') == std::string::npos && request.size() < 4096) {
        gssize got = g_socket_receive(socket, buffer, sizeof buffer, nullptr, nullptr);
        if (got <= 0) break;
        request.append(buffer, size_t(got));
    }
    if (auto end = request.find('\n'); end != std::string::npos) request.resize(end);
    // answerLater takes its own reference, because the connection passed to this handler is only
    // borrowed.
    inspector->answerLater(connection, request);
    // TRUE marks the connection as handled.
    return TRUE;
}

}  // namespace

// The Inspector itself is the callback data that onIncoming casts back.
Inspector::Inspector(DesktopWindow& window, std::string path) : window_(window), path_(std::move(path)) {
    service_ = listenOnUnixSocket(path_, "inspect", G_CALLBACK(onIncoming), this);
}

// Waiting connections are closed and released without any reply.
Inspector::~Inspector() {
    *alive_ = false;
    for (auto& [id, connection] : waiting_) {
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        g_object_unref(connection);
    }
    if (service_) {
        // The service may outlive this unref (a pending accept holds it): it must not call back here.
        g_signal_handlers_disconnect_by_data(service_, this);
        g_socket_service_stop(service_);
        g_socket_listener_close(G_SOCKET_LISTENER(service_));
        g_object_unref(service_);
        std::error_code ec;
        // The error_code overload keeps a missing socket file from throwing.
        std::filesystem::remove(path_, ec);
    }
}

void Inspector::answerLater(GSocketConnection* connection, const std::string& request) {
    // Ids only grow, so each waiting connection has its own key even after earlier ones are
    // erased.
    const int id = nextWaiting_++;
    waiting_[id] = G_SOCKET_CONNECTION(g_object_ref(connection));
    std::weak_ptr<bool> alive = alive_;
    // For "tree" this callback runs before answer returns; for "page" it runs once the script
    // answers.
    answer(request, [this, alive, id](std::string reply) {
        // The weak copy of alive_ lets a late reply see that the Inspector is gone, before it
        // touches this.
        if (!alive.lock()) return;
        auto found = waiting_.find(id);
        if (found == waiting_.end()) return;
        GSocketConnection* waiting = found->second;
        // The entry is erased before sending, so a second call for the same id finds nothing and
        // returns.
        waiting_.erase(found);
        sendLine(waiting, reply);
        g_object_unref(waiting);
    });
}

void Inspector::answer(const std::string& request, std::function<void(std::string)> reply) {
    if (request == "tree") return reply(tree(window_).dump());
    if (request.rfind("page ", 0) == 0) {
        // "page map .pin img" gives the identifier "map" and the selector ".pin img". "page map"
        // gives an empty selector.
        const std::string rest = request.substr(5);
        const auto space = rest.find(' ');
        const std::string identifier = rest.substr(0, space);
        const std::string selector = space == std::string::npos ? std::string() : rest.substr(space + 1);
        auto [page, widget] = shownWebView(window_.mirror().window(), window_.mirror(), identifier);
        // An empty selector gets the same error as a view that is not shown.
        if (!page || selector.empty()) return reply(json{{"error", "no web view \"" + identifier + "\" is shown"}}.dump());
        // The reference keeps the widget alive until the script answers. If it is unmapped by
        // then, placedElements reports that the view is no longer shown.
        GtkWidget* held = GTK_WIDGET(g_object_ref(widget));
        page->evaluateJavaScript(elementsScript(selector),
                                 [reply, held](const ScriptValue& value, const std::optional<WebError>& error) {
                                     // A script result that is not a string is answered as an
                                     // error.
                                     const auto* text = std::get_if<std::string>(&value);
                                     if (error || !text) {
                                         reply(json{{"error", error ? error->description : "the page answered no text"}}.dump());
                                     } else {
                                         reply(placedElements(*text, held).dump());
                                     }
                                     g_object_unref(held);
                                 });
        return;
    }
    // Anything else is echoed back inside the error.
    reply(json{{"error", "unknown request: " + request}}.dump());
}

}  // namespace tq::desktop
