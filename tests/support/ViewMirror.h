/*
 * Keeps a text snapshot of every view in a tree, keyed by the view's address, and checks it
 * against the live tree. viewState turns one view, and the screen shown with it, into a
 * "name=value; " string through StateWriter and the stream operators in mirror_detail. ViewMirror
 * stores one such string per view, with its ordered subview and attached-view pointers. attach
 * copies the whole tree before it registers as observer, and each viewDidChange rereads the
 * reporting view, copying any subtree it has not seen. differences walks the live tree from the
 * root and lists each view whose snapshot, children or attached views no longer match.
 */
#pragma once

// A renderer's view of the tree, for tests: a plain copy kept up to date only by what the
// ViewObserver hears. Whenever a view reports a change, the mirror reads that view again (and,
// for a change of subviews, the subtrees that arrived). A setter that changes state without
// reporting leaves the copy behind, and `differences` shows it. Views attached to a view (a text
// field's left view, a marker's callout views) are mirrored with it. Header-only.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/map/MapView.h"
#include "platform/media/PanoramaView.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageScrollView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackView.h"
#include "platform/ui/StarRatingView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace tq::test {

namespace mirror_detail {

// The operators below give each value a fixed text form, and a viewState string is compared whole,
// so a change shows up only through a field printed here.
inline std::ostream& operator<<(std::ostream& o, const Color& c) {
    return o << "rgba(" << c.red << "," << c.green << "," << c.blue << "," << c.alpha << ")";
}
// Fields cast to int print as their numbers.
inline std::ostream& operator<<(std::ostream& o, const Font& f) { return o << f.name << "/" << f.size << "/" << int(f.weight); }
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
    // A frame at (10, 20), 100 wide and 40 high, prints as "10,20,100x40".
    return o << r.origin.x << "," << r.origin.y << "," << r.width() << "x" << r.height();
}
inline std::ostream& operator<<(std::ostream& o, const EdgeInsets& e) {
    return o << e.top << "/" << e.left << "/" << e.bottom << "/" << e.right;
}
inline std::ostream& operator<<(std::ostream& o, const Transform& t) {
    return o << t.a << "," << t.b << "," << t.c << "," << t.d << "," << t.tx << "," << t.ty;
}
inline std::ostream& operator<<(std::ostream& o, const Image& i) { return o << int(i.source) << ":" << i.name; }
inline std::ostream& operator<<(std::ostream& o, const AttributedString& s) {
    o << s.text << "|" << s.underline;
    if (s.font) o << "|" << *s.font;
    if (s.foregroundColor) o << "|" << *s.foregroundColor;
    // Styled runs enter the text as their count only.
    return o << "|" << s.styledRuns().size();
}
inline std::ostream& operator<<(std::ostream& o, const Arrangement& a) {
    return o << int(a.kind) << "/" << a.spacing << "/" << int(a.alignment) << "/" << int(a.pack);
}
inline std::ostream& operator<<(std::ostream& o, const LocationCoordinate& c) {
    return o << c.latitude << ":" << c.longitude;
}
inline std::ostream& operator<<(std::ostream& o, const CoordinateRegion& r) {
    return o << r.center << "/" << r.span.latitudeDelta << "x" << r.span.longitudeDelta;
}
inline std::ostream& operator<<(std::ostream& o, const TextAttributes& a);
template <class T>
std::ostream& operator<<(std::ostream& o, const std::optional<T>& v) {
    // An empty optional prints "-", so a value that is unset and one set later give different
    // text.
    if (!v) return o << "-";
    return o << *v;
}

inline std::ostream& operator<<(std::ostream& o, const TextAttributes& a) {
    return o << a.foregroundColor << "/" << a.font;
}

// Each call appends "name=value; " and returns the writer, so calls chain as w(a, x)(b, y); a name
// may repeat, and its position in the text tells the repeats apart.
class StateWriter {
public:
    template <class T>
    StateWriter& operator()(const char* name, const T& value) {
        out_ << name << "=" << value << "; ";
        return *this;
    }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// The leading entry under `name` ("left", "right", "back", "item") keeps the items of different
// lists apart in the text.
inline void writeBarItem(StateWriter& w, const char* name, const BarButtonItem& item) {
    w(name, item.title())("image", item.image())("enabled", item.isEnabled())("hidden", item.isHidden())(
        "style", int(item.style()))("insets", item.imageInsets())("tint", item.tintColor())("tag", item.tag());
}

}  // namespace mirror_detail

// Everything a renderer could show of one view (not its subviews), as text; with the screen whose
// root view it is, what that screen shows around it (navigation item, alert texts and buttons).
inline std::string viewState(const View& v, ViewController* screen = nullptr) {
    using namespace mirror_detail;
    // Fields every view has come first; each dynamic_cast block below then adds a subclass's
    // fields, and a view that matches several casts gets each of those blocks in turn.
    StateWriter w;
    // typeid(...).name() is implementation-defined, but it is fixed within one run, which is all a
    // comparison needs.
    w("kind", typeid(v).name())("id", v.identifier())("label", v.accessibilityLabel())("frame", v.frame())("hidden", v.isHidden())("alpha", v.alpha())(
        "tag", v.tag())("touches", v.isUserInteractionEnabled())("background", v.backgroundColor())(
        "tint", v.tintColor())("radius", v.cornerRadius())("clips", v.clipsToBounds())("border", v.borderWidth())(
        "borderColor", v.borderColor())("contentMode", int(v.contentMode()))("transform", v.transform())(
        "margins", v.layoutMargins())("arrangement", v.arrangement())("stretches", v.stretches());
    // Constraints print in the order the view returns them, so reordering them changes the text
    // too.
    for (const auto& c : v.constraints()) {
        w("constraint", c->identifier())("constant", c->constant())("active", c->isActive())("priority", c->priority())(
            "anchor", int(c->anchor()));
    }
    for (const auto& g : v.gestureRecognizers()) {
        w("gesture", int(g->kind()))("direction", int(g->direction()))("taps", g->numberOfTapsRequired())(
            "gestureEnabled", g->isEnabled())("cancelsTouches", g->cancelsTouchesInView());
    }
    if (auto* i = dynamic_cast<const ImageView*>(&v)) w("image", i->image());
    if (auto* l = dynamic_cast<const Label*>(&v)) {
        w("text", l->text())("attributed", l->attributedText())("font", l->font())("color", l->textColor())(
            "align", int(l->textAlignment()))("lines", l->numberOfLines())("break", int(l->lineBreakMode()))(
            "fits", l->adjustsFontSizeToFitWidth());
    }
    if (auto* s = dynamic_cast<const StackView*>(&v)) {
        w("distribution", int(s->distribution()));
        // Arranged views print as pointers, that is as addresses: the text records which views are
        // arranged and in what order, while each view's own state sits in its own node.
        for (const auto& a : s->arrangedSubviews()) w("arranged", a.get());
    }
    if (auto* c = dynamic_cast<const Control*>(&v)) {
        w("enabled", c->isEnabled())("selected", c->isSelected())("highlighted", c->isHighlighted());
    }
    if (auto* b = dynamic_cast<const Button*>(&v)) {
        // The same names repeat once for each of the four states; their order in this loop tells
        // which group belongs to which state.
        for (auto state : {ControlState::normal, ControlState::highlighted, ControlState::selected, ControlState::disabled}) {
            w("title", b->title(state))("attributedTitle", b->attributedTitle(state))("image", b->image(state))(
                "backgroundImage", b->backgroundImage(state))("titleColor", b->titleColor(state));
        }
        w("imageInsets", b->imageEdgeInsets());
    }
    if (auto* t = dynamic_cast<const TextField*>(&v)) {
        w("text", t->text())("placeholder", t->placeholder())("attributedPlaceholder", t->attributedPlaceholder())(
            "font", t->font())("leftView", t->leftView().get())("leftViewMode", int(t->leftViewMode()))(
            "accessory", t->inputAccessoryView().get())("focused", t->isFirstResponder())(
            "leftViewShown", t->isLeftViewShown());
    }
    if (auto* s = dynamic_cast<const SegmentedControl*>(&v)) {
        // Segments run from 0 to numberOfSegments() - 1, so a control with none writes no segment
        // entries.
        for (int i = 0; i < s->numberOfSegments(); ++i) {
            w("segment", s->titleForSegment(i))("segmentImage", s->imageForSegment(i))(
                "segmentEnabled", s->isEnabledForSegment(i));
        }
        w("selectedSegment", s->selectedSegmentIndex())("selectedTint", s->selectedSegmentTintColor());
        for (auto state : {ControlState::normal, ControlState::selected}) {
            w("titleAttributes", s->titleTextAttributes(state));
        }
    }
    if (auto* s = dynamic_cast<const Slider*>(&v)) {
        w("value", s->value())("min", s->minimumValue())("max", s->maximumValue())("continuous", s->isContinuous());
    }
    if (auto* s = dynamic_cast<const Switch*>(&v)) w("on", s->isOn())("onTint", s->onTintColor());
    if (auto* r = dynamic_cast<const StarRatingView*>(&v)) {
        w("rating", r->rating())("minRating", r->minRating())("maxRating", r->maxRating())("fill", int(r->fillMode()))(
            "editable", r->isEditable())("updatesOnTouch", r->updatesOnTouch());
    }
    if (auto* a = dynamic_cast<const ActivityIndicatorView*>(&v)) {
        w("animating", a->isAnimating())("hidesWhenStopped", a->hidesWhenStopped());
    }
    if (auto* s = dynamic_cast<const ScrollView*>(&v)) {
        // Content size and offset borrow Rect's form: an offset of (0, 40) prints "0,40,0x0".
        w("contentSize", Rect(0, 0, s->contentSize().width, s->contentSize().height))(
            "offset", Rect(s->contentOffset().x, s->contentOffset().y, 0, 0))("inset", s->contentInset())(
            "scrolls", s->isScrollEnabled())("vIndicator", s->showsVerticalScrollIndicator())(
            "hIndicator", s->showsHorizontalScrollIndicator())("bounces", s->bounces());
    }
    if (auto* s = dynamic_cast<const WebScrollView*>(&v)) {
        w("scrolls", s->isScrollEnabled())("vIndicator", s->showsVerticalScrollIndicator())(
            "hIndicator", s->showsHorizontalScrollIndicator())("inset", s->contentInset())(
            "contentSize", Rect(0, 0, s->contentSize().width, s->contentSize().height))(
            "offset", Rect(s->contentOffset().x, s->contentOffset().y, 0, 0));
    }
    if (auto* t = dynamic_cast<const TableView*>(&v)) {
        w("rowHeight", t->rowHeight())("estimated", t->estimatedRowHeight())("sectionHeader", t->sectionHeaderHeight())(
            "separator", t->separatorInset())("selection", t->allowsSelection())("editing", t->isEditing())(
            "header", t->tableHeaderView().get())("footer", t->tableFooterView().get());
    }
    if (auto* c = dynamic_cast<const TableViewCell*>(&v)) {
        w("accessory", int(c->accessoryType()))("selectionStyle", int(c->selectionStyle()))(
            "separator", c->separatorInset())("cellSelected", c->isSelected())("cellEditing", c->isEditing())(
            "selectedBackground", c->selectedBackgroundView().get());
    }
    if (auto* i = dynamic_cast<const ImageScrollView*>(&v)) {
        w("image", i->image())("displayMode", int(i->displayMode()))("zoom", i->zoomScale())(
            "minimumZoom", i->minimumZoomScale());
    }
    if (auto* p = dynamic_cast<const PanoramaView*>(&v)) {
        w("projection", int(p->projection()))("control", int(p->controlMethod()))("angleOffset", p->angleOffset())(
            "fieldOfView", p->fieldOfView())("image", p->image())("picture", p->hasPicture())(
            "heading", p->heading())("pitch", p->pitch());
    }
    if (auto* m = dynamic_cast<const MapView*>(&v)) {
        w("region", m->region())("mapType", int(m->mapType()))("userLocation", m->showsUserLocation())(
            "compass", m->showsCompass())("tracking", int(m->userTrackingMode()));
        // "userAt" is written only while a user location exists, so its appearing or going away
        // changes the text.
        if (auto user = m->userLocation()) w("userAt", user->coordinate());
        // Annotations and their marker views are recorded by address; a marker's own fields are in
        // its own node.
        for (const auto& a : m->annotations()) w("annotation", a.get())("marker", m->viewForAnnotation(a).get());
        for (const auto& a : m->selectedAnnotations()) w("selectedAnnotation", a.get());
        for (const auto& o : m->overlays()) {
            w("overlay", o.get());
            // Only a polyline renderer adds stroke and width; an overlay with any other renderer
            // contributes just its address.
            if (auto* line = dynamic_cast<const PolylineRenderer*>(m->rendererForOverlay(o).get())) {
                w("stroke", line->strokeColor())("lineWidth", line->lineWidth());
            }
        }
    }
    if (auto* m = dynamic_cast<const MarkerAnnotationView*>(&v)) {
        w("annotation", m->annotation().get())("callout", m->canShowCallout())("glyph", m->glyphImage())(
            "markerTint", m->markerTintColor())("detailAccessory", m->detailCalloutAccessoryView().get())(
            "leftAccessory", m->leftCalloutAccessoryView().get())(
            "rightAccessory", m->rightCalloutAccessoryView().get())("markerSelected", m->isSelected());
    }
    if (auto* web = dynamic_cast<const WebView*>(&v)) w("url", web->url());
    if (auto* l = dynamic_cast<const VideoPlayerLayer*>(&v)) w("player", l->player().get())("gravity", int(l->videoGravity()));
    if (auto* b = dynamic_cast<const NavigationBar*>(&v)) {
        w("barTint", b->barTintColor())("barStyle", int(b->barStyle()))("translucent", b->isTranslucent())(
            "backIndicator", b->backIndicatorImage());
    }
    if (auto* t = dynamic_cast<const Toolbar*>(&v)) {
        w("barStyle", int(t->barStyle()));
        for (const auto& item : t->items()) writeBarItem(w, "item", *item);
    }
    // dynamic_cast of a null `screen` gives null, so with no screen these fields are left out.
    if (auto* alert = dynamic_cast<const AlertController*>(screen)) {
        w("alertTitle", alert->shownTitle())("alertMessage", alert->shownMessage());
        for (const auto& action : alert->actions()) {
            w("action", action.title)("actionStyle", int(action.style))("actionEnabled", action.enabled);
        }
    }
    if (screen) {
        const auto& n = screen->navigationItem();
        w("navTitle", n.title())("titleView", n.titleView().get())("hidesBack", n.hidesBackButton())(
            "supplementsBack", n.leftItemsSupplementBackButton())("backMode", int(n.backButtonDisplayMode()));
        for (const auto& item : n.leftBarButtonItems()) writeBarItem(w, "left", *item);
        for (const auto& item : n.rightBarButtonItems()) writeBarItem(w, "right", *item);
        // The back item is written only when one is set.
        if (n.backBarButtonItem()) writeBarItem(w, "back", *n.backBarButtonItem());
    }
    return w.str();
}

// Finds the screen whose root view a view is, if any.
using ScreenLookup = std::function<ViewController*(const View&)>;

namespace mirror_detail {
// Searches depth-first: the screen itself, then its children, then what it presents. The screen is
// checked only once its view is loaded, before view() is called. A presented screen is entered
// only from the screen it names as its presenter.
inline ViewController* screenWithView(ViewController& screen, const View& view) {
    if (screen.isViewLoaded() && &screen.view() == &view) return &screen;
    for (const auto& child : screen.children()) {
        if (auto* found = screenWithView(*child, view)) return found;
    }
    auto presented = screen.presentedViewController();
    if (presented && presented->presentingViewController().get() == &screen) return screenWithView(*presented, view);
    return nullptr;
}
}  // namespace mirror_detail

// Every screen shown in the window: its root screen, their children and what they present.
inline ScreenLookup screensIn(const Window& window) {
    // The lambda keeps a reference to `window`, so the window must outlive the lookup and any
    // mirror holding it. The root is read again at each call, so a replaced root controller is
    // searched from then on.
    return [&window](const View& view) -> ViewController* {
        auto root = window.rootViewController();
        return root ? mirror_detail::screenWithView(*root, view) : nullptr;
    };
}

// The plain copy. Attach it to the root of the tree to mirror; `screenOf` names the screen whose
// root view a view is, so that what the screen shows with it (its navigation item) is mirrored too.
class ViewMirror : public ViewObserver {
public:
    // The copy is built before setObserver, so the first report already finds every node. With the
    // default empty `screenOf`, no screen fields are read.
    static std::shared_ptr<ViewMirror> attach(View& root, ScreenLookup screenOf = {}) {
        auto mirror = std::make_shared<ViewMirror>();
        mirror->root_ = &root;
        mirror->screenOf_ = std::move(screenOf);
        mirror->copySubtree(root);
        root.setObserver(mirror);
        return mirror;
    }

    void viewDidChange(View& view, std::string_view property) override {
        // Every call is counted, including calls for views that have no node yet.
        ++reports_;
        // A view with no node is copied whole, with its subviews and attached views, and nothing
        // more is done for this report.
        if (!nodes_.count(&view)) {
            copySubtree(view);
            return;
        }
        // A view that arrives is read whole, with what changed while it was out of the tree.
        auto& node = nodes_[&view];
        node.state = read(view);
        // Only a report named "subviews" refreshes the child list; after any other report the
        // recorded children stay, and differences flags them if they no longer match.
        if (property == "subviews") {
            // Children already known keep their nodes and are not read again; only arrivals are
            // copied. From [a, b] to [b, c], c is copied, b is kept, and a's node stays in nodes_
            // though no longer listed.
            auto before = node.children;
            node.children.clear();
            for (const auto& child : view.subviews()) {
                node.children.push_back(child.get());
                if (std::find(before.begin(), before.end(), child.get()) == before.end()) copySubtree(*child);
            }
        }
        // Attaching a view is reported by the setter that takes it, under its own name.
        auto before = node.attached;
        // The attached list is refreshed on every report, whatever property is named, because the
        // setter that attaches a view reports under its own name.
        node.attached = view.attachedViews();
        for (const auto* attached : node.attached) {
            if (std::find(before.begin(), before.end(), attached) == before.end()) copySubtree(*attached);
        }
    }

    // Where the copy and the real tree part, one line each; empty when they agree.
    std::vector<std::string> differences() const {
        // Starts at the root given to attach, so views outside that tree are never checked.
        std::vector<std::string> found;
        compare(*root_, found);
        return found;
    }
    int reports() const { return reports_; }

private:
    // One snapshot: the view's state text, its subviews in order and its attached views in the
    // order attachedViews() gave.
    struct Node {
        std::string state;
        std::vector<const View*> children;
        std::vector<View*> attached;
    };

    std::string read(const View& view) const {
        // The screen is looked up at each read, so a view that becomes a screen's root gains the
        // navigation fields on its next read.
        return viewState(view, screenOf_ ? screenOf_(view) : nullptr);
    }

    void copySubtree(const View& view) {
        // nodes_ is a std::map, so `node` stays valid while the recursive calls below insert other
        // entries. A node that already exists is overwritten whole.
        auto& node = nodes_[&view];
        node.state = read(view);
        node.children.clear();
        node.attached = view.attachedViews();
        for (const auto& child : view.subviews()) {
            node.children.push_back(child.get());
            copySubtree(*child);
        }
        for (const auto* attached : view.attachedViews()) copySubtree(*attached);
    }

    void compare(const View& view, std::vector<std::string>& found) const {
        // Views without an identifier are named by their type name.
        auto name = view.identifier().empty() ? std::string(typeid(view).name()) : view.identifier();
        auto it = nodes_.find(&view);
        if (it == nodes_.end()) {
            found.push_back(name + ": never reported");
            return;
        }
        // A state mismatch is recorded, but the walk still goes on into the children.
        if (it->second.state != read(view)) {
            found.push_back(name + ": copy " + it->second.state + "\n    tree " + read(view));
        }
        std::vector<const View*> children;
        for (const auto& child : view.subviews()) children.push_back(child.get());
        // When the child list differs, the walk stops below this view, since recorded and live
        // children no longer pair up.
        if (children != it->second.children) {
            found.push_back(name + ": subviews differ");
            return;
        }
        if (view.attachedViews() != it->second.attached) {
            found.push_back(name + ": attached views differ");
            return;
        }
        // Children first, then attached views: the same order copySubtree copies them in.
        for (const auto& child : view.subviews()) compare(*child, found);
        for (const auto* attached : view.attachedViews()) compare(*attached, found);
    }

    const View* root_ = nullptr;
    ScreenLookup screenOf_;
    // Keyed by address; nothing here erases an entry, so the node of a removed view stays.
    std::map<const View*, Node> nodes_;
    int reports_ = 0;
};

}  // namespace tq::test
