/*
 * Carries the keyboard focus into, through and out of a web view's page. ask() hands the page a
 * step to move its own focus, then holds that request, with its stop referenced, until the page
 * answers or a timeout fires. answered() then either clears the page outline, outlines the page
 * widget as the stop itself, or leaves the page through moves_.leave. Tabs pressed while a request
 * waits are queued by defer() and replayed one at a time through moves_.move.
 */
#include "desktop/input/PageFocus.h"

#include <algorithm>

#include "desktop/input/FocusablePage.h"
#include "desktop/Mirror.h"
#include "desktop/ViewWidget.h"
#include "platform/web/WebView.h"

namespace tq::desktop {

namespace {

// How long a page may take to answer a Tab before the keyboard leaves it.
constexpr guint kAnswerBoundMs = 3000;

// A page that holds the focus itself is outlined as the window's controls are.
void installStyle() {
    // The static flag means the provider is added to the default display once per process,
    // whatever the number of PageFocus objects.
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, ".tq-page-focus { outline: 2px solid #007aff; outline-offset: -2px; }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// Null on either side gives false; a widget holds itself.
bool holds(GtkWidget* outer, GtkWidget* inner) {
    return outer && inner && (outer == inner || gtk_widget_is_ancestor(inner, outer));
}

FocusablePage::Step stepFor(bool forward, bool entering) {
    if (entering) return forward ? FocusablePage::Step::first : FocusablePage::Step::last;
    return forward ? FocusablePage::Step::next : FocusablePage::Step::previous;
}

}  // namespace

// The step a page has yet to answer. The stop is held until then.
struct PageFocus::Pending {
    unsigned request;
    GtkWidget* stop;
    bool forward;
    bool entering;
    guint timeout = 0;
};

PageFocus::PageFocus(GtkWindow* window, Mirror& mirror, Moves moves)
    : window_(window), mirror_(mirror), moves_(std::move(moves)), self_(std::make_shared<PageFocus*>(this)) {
    installStyle();
    focusHandler_ = g_signal_connect_swapped(window_, "notify::focus-widget",
                                             G_CALLBACK(+[](PageFocus* self) { self->focusChanged(); }), this);
}

PageFocus::~PageFocus() {
    *self_ = nullptr;
    g_signal_handler_disconnect(window_, focusHandler_);
    // The stop was referenced when the request was made, so a waiting request must release it
    // here.
    if (pending_) {
        if (pending_->timeout) g_source_remove(pending_->timeout);
        g_object_unref(pending_->stop);
    }
    showPageFocus(nullptr);
}

bool PageFocus::isPage(GtkWidget* widget) const {
    return isViewWidget(widget) && std::dynamic_pointer_cast<WebView>(mirror_.viewFor(widget));
}

graphene_rect_t PageFocus::readingBounds(graphene_rect_t bounds) {
    // Only the top strip of the page counts for reading order. For example, bounds 600 points high
    // become 1 point high, so the page is placed by its top edge.
    bounds.size.height = std::min(bounds.size.height, 1.0f);
    return bounds;
}

FocusablePage* PageFocus::pageOf(GtkWidget* stop) const {
    auto web = std::dynamic_pointer_cast<WebView>(mirror_.viewFor(stop));
    return web ? dynamic_cast<FocusablePage*>(&web->backend()) : nullptr;
}

// Returns false when nothing is waiting, so the caller moves now; otherwise the Tab is queued
// behind the unanswered step.
bool PageFocus::defer(bool forward) {
    if (!pending_) return false;
    waiting_.push_back(forward);
    return true;
}

void PageFocus::enter(GtkWidget* stop, bool forward) { ask(stop, stepFor(forward, true), forward, true); }

void PageFocus::step(GtkWidget* stop, bool forward) { ask(stop, stepFor(forward, false), forward, false); }

void PageFocus::back(GtkWidget* stop) { ask(stop, FocusablePage::Step::back, true, true); }

void PageFocus::ask(GtkWidget* stop, FocusablePage::Step step, bool forward, bool entering) {
    FocusablePage* page = pageOf(stop);
    // content is the page's drawn widget; it is null while no page is drawn.
    GtkWidget* shown = page ? viewWidgetState(stop).content : nullptr;
    if (!shown) {
        // No page drawn: the web view's own widget is the stop.
        if (entering) gtk_widget_grab_focus(stop);
        else moves_.leave(stop, forward);
        return;
    }
    // The page's widget takes the keys (Return, Space, the arrows) before the page moves its focus.
    if (entering) gtk_widget_grab_focus(shown);
    // Request numbers only grow, so answered() can tell the current request from a late answer to
    // an earlier one.
    const unsigned request = ++requests_;
    pending_ = std::make_unique<Pending>(Pending{request, GTK_WIDGET(g_object_ref(stop)), forward, entering});
    // After 3000 ms without an answer, the step counts as not having stayed inside the page.
    pending_->timeout = g_timeout_add(kAnswerBoundMs, +[](gpointer data) -> gboolean {
        auto* self = static_cast<PageFocus*>(data);
        self->pending_->timeout = 0;
        self->answered(self->pending_->request, false);
        return G_SOURCE_REMOVE;
    }, this);
    std::weak_ptr<PageFocus*> cell = self_;
    page->movePageFocus(step, [cell, request](bool inside) {
        auto alive = cell.lock();
        if (alive && *alive) (*alive)->answered(request, inside);
    });
}

void PageFocus::answered(unsigned request, bool inside) {
    if (!pending_ || pending_->request != request) return;  // a late answer: the page was left meanwhile
    // pending_ is emptied before acting, so moves_.leave or moves_.move may start a new request.
    const auto done = std::move(pending_);
    if (done->timeout) g_source_remove(done->timeout);
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
    if (!holds(done->stop, focus)) {
        // The focus went elsewhere meanwhile (a click): the Tabs made for the page go with it.
        waiting_.clear();
    } else if (inside) {
        showPageFocus(nullptr);
    } else if (done->entering) {
        showPageFocus(viewWidgetState(done->stop).content);
    } else {
        moves_.leave(done->stop, done->forward);
    }
    g_object_unref(done->stop);
    // Only one queued Tab is replayed. If it starts a new request, the rest wait for that answer.
    if (!pending_ && !waiting_.empty()) {
        const bool forward = waiting_.front();
        waiting_.pop_front();
        moves_.move(forward);
    }
}

void PageFocus::sync(GtkWidget* layer) {
    // A request survives only while its stop is mapped and inside the layer. Otherwise it and the
    // queued Tabs are dropped, and its later answer is ignored because pending_ is empty.
    if (!pending_ || (holds(layer, pending_->stop) && gtk_widget_get_mapped(pending_->stop))) return;
    if (pending_->timeout) g_source_remove(pending_->timeout);
    g_object_unref(pending_->stop);
    pending_.reset();
    waiting_.clear();
}

void PageFocus::showPageFocus(GtkWidget* page) {
    // outlined_ keeps its own reference, released when the outline moves.
    if (outlined_ == page) return;
    if (outlined_) {
        gtk_widget_remove_css_class(outlined_, "tq-page-focus");
        g_object_unref(outlined_);
    }
    outlined_ = page ? GTK_WIDGET(g_object_ref(page)) : nullptr;
    if (outlined_) gtk_widget_add_css_class(outlined_, "tq-page-focus");
}

void PageFocus::focusChanged() {
    // The outline goes as soon as the focus is no longer in the outlined widget or its children.
    if (outlined_ && !holds(outlined_, gtk_root_get_focus(GTK_ROOT(window_)))) showPageFocus(nullptr);
}

}  // namespace tq::desktop
