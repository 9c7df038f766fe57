/*
 * Places every shown view of a tree from declared arrangements, constraints and frames, without a
 * constraint solver. `planLayout` starts `LayoutPlan::place`, which records a view, asks
 * `layoutContainer` where its children go, and recurses into each child in that order.
 * `layoutContainer` chooses the line rules (`lineUp`, `layOutLine`), the overlay rules
 * (`placeInOverlay`) or plain frames, and first sizes a scrolling content area. `constraintsOf`
 * reads a child's size requests and edge offsets from constraints held by the child or any
 * ancestor. `naturalSizeOf` and `contentNaturalSize` call each other, so a container's natural
 * size comes from its descendants' sizes.
 */
#include "platform/ui/LayoutRules.h"

#include <algorithm>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StackView.h"

namespace tq {

namespace {

enum class Axis { horizontal, vertical };

// Picks the width for the horizontal axis and the height for the vertical one, so each rule below
// is written once for both axes.
double along(Size size, Axis axis) { return axis == Axis::horizontal ? size.width : size.height; }
double along(const Rect& rect, Axis axis) { return along(rect.size, axis); }
Axis across(Axis axis) { return axis == Axis::horizontal ? Axis::vertical : Axis::horizontal; }

// Only `top` is a start edge vertically; horizontally both `leading` and `left` are, so `leading`
// never counts as a start on the vertical axis.
bool isStart(LayoutAttribute a, Axis axis) {
    if (axis == Axis::vertical) return a == LayoutAttribute::top;
    return a == LayoutAttribute::leading || a == LayoutAttribute::left;
}
// The end edge is `bottom` vertically and either `trailing` or `right` horizontally.
bool isEnd(LayoutAttribute a, Axis axis) {
    if (axis == Axis::vertical) return a == LayoutAttribute::bottom;
    return a == LayoutAttribute::trailing || a == LayoutAttribute::right;
}
bool isCentre(LayoutAttribute a, Axis axis) {
    return a == (axis == Axis::vertical ? LayoutAttribute::centerY : LayoutAttribute::centerX);
}

// Calls `visit` with every active constraint held by `view` or one of its ancestors.
template <class F>
void forEachConstraintAbove(const View& view, F&& visit) {
    // Walks from the view up through its superviews, so constraints held by the view come first
    // and those held by the root come last.
    for (const View* holder = &view; holder; holder = holder->superview()) {
        for (const auto& constraint : holder->constraints()) {
            if (constraint->isActive()) visit(*constraint);
        }
    }
}

// What the constraints say of one child: its size requests and its offsets from the edges.
struct ChildConstraints {
    // Size requests from constraints anchored at the child itself.
    std::optional<double> width, height;
    std::optional<double> startH, endH, centreH, startV, endV, centreV;  // container-edge offsets
    // Indexed by `int(Axis)`: 0 for horizontal, 1 for vertical.
    std::optional<double> gapFromPrevious[2];                            // [horizontal, vertical]

    std::optional<double> request(Axis axis) const { return axis == Axis::horizontal ? width : height; }
    std::optional<double> start(Axis axis) const { return axis == Axis::horizontal ? startH : startV; }
    std::optional<double> end(Axis axis) const { return axis == Axis::horizontal ? endH : endV; }
    std::optional<double> centre(Axis axis) const { return axis == Axis::horizontal ? centreH : centreV; }
};

// Keeps only constraints whose first item is the child. Every match overwrites the field it sets,
// so when two constraints set one field, the one visited last wins: the one held highest up the
// tree, or later in its holder's list.
ChildConstraints constraintsOf(const View& child) {
    ChildConstraints out;
    forEachConstraintAbove(child, [&](const LayoutConstraint& c) {
        if (c.firstItem().get() != &child) return;
        const auto a = c.firstAttribute();
        switch (c.anchor()) {
            case LayoutAnchor::itself:
                (a == LayoutAttribute::width ? out.width : out.height) = c.constant();
                break;
            case LayoutAnchor::containerEdge:
                // Both axes are tried because the attribute alone decides which fields it sets;
                // for example, `top` matches only the vertical start.
                for (Axis axis : {Axis::horizontal, Axis::vertical}) {
                    const bool h = axis == Axis::horizontal;
                    if (isStart(a, axis)) (h ? out.startH : out.startV) = c.constant();
                    if (isEnd(a, axis)) (h ? out.endH : out.endV) = c.constant();
                    if (isCentre(a, axis)) (h ? out.centreH : out.centreV) = c.constant();
                }
                break;
            case LayoutAnchor::secondItem:
                // `child.edge = container.edge + c`, read as the platform reads it: c counts down
                // and to the right, so it is an inset of c at a start edge and of -c at an end edge.
                if (c.secondItem().get() != child.superview() || c.secondAttribute() != a) break;
                for (Axis axis : {Axis::horizontal, Axis::vertical}) {
                    const bool h = axis == Axis::horizontal;
                    if (isStart(a, axis)) (h ? out.startH : out.startV) = c.constant();
                    // End edges flip the sign so that every stored offset counts inwards from its
                    // edge.
                    if (isEnd(a, axis)) (h ? out.endH : out.endV) = -c.constant();
                    if (isCentre(a, axis)) (h ? out.centreH : out.centreV) = c.constant();
                }
                break;
            case LayoutAnchor::previousSibling:
                for (Axis axis : {Axis::horizontal, Axis::vertical}) {
                    // Only a start-edge attribute records a gap from the previous sibling; end or
                    // centre attributes with this anchor are dropped.
                    if (isStart(a, axis)) out.gapFromPrevious[int(axis)] = c.constant();
                }
                break;
            default:
                break;
        }
    });
    return out;
}

// A relation between the facing edges of `previous` and `next` along `axis`, as a gap.
std::optional<double> relationGap(const View& previous, const View& next, Axis axis) {
    // Reads a relation between the facing edges in either direction, and the last match wins. For
    // example, `next.top = previous.bottom + 8` gives 8, and `previous.bottom = next.top + 8`
    // gives -8.
    std::optional<double> gap;
    forEachConstraintAbove(next, [&](const LayoutConstraint& c) {
        if (c.anchor() != LayoutAnchor::secondItem) return;
        const View* first = c.firstItem().get();
        const View* second = c.secondItem().get();
        if (first == &next && second == &previous && isStart(c.firstAttribute(), axis) &&
            isEnd(c.secondAttribute(), axis)) {
            gap = c.constant();
        } else if (first == &previous && second == &next && isEnd(c.firstAttribute(), axis) &&
                   isStart(c.secondAttribute(), axis)) {
            gap = -c.constant();
        }
    });
    return gap;
}

// Only a stack view whose distribution is `fillEqually` gives its children equal lengths.
bool equalLengths(const View& container) {
    const auto* stack = dynamic_cast<const StackView*>(&container);
    return stack && stack->distribution() == StackDistribution::fillEqually;
}

// The children a linear arrangement lines up; a stack view lines up only its arranged views.
std::vector<const View*> linedUpChildren(const View& container) {
    std::vector<const View*> out;
    if (const auto* stack = dynamic_cast<const StackView*>(&container)) {
        for (const auto& v : stack->arrangedSubviews()) {
            if (!v->isHidden() && v->superview() == &container) out.push_back(v.get());
        }
        return out;
    }
    for (const auto& v : container.subviews()) {
        if (!v->isHidden()) out.push_back(v.get());
    }
    return out;
}

// Any child of a container that is not a stack view counts as lined up. For a stack view, it only
// needs to be in the arranged list, whether hidden or not.
bool isLinedUp(const View& container, const View& child) {
    const auto* stack = dynamic_cast<const StackView*>(&container);
    if (!stack) return true;
    const auto& arranged = stack->arrangedSubviews();
    return std::any_of(arranged.begin(), arranged.end(), [&](const auto& v) { return v.get() == &child; });
}

// A row runs horizontally; every other linear kind, column or scroll, runs vertically.
Axis mainAxis(const Arrangement& arrangement) {
    return arrangement.kind == ArrangementKind::row ? Axis::horizontal : Axis::vertical;
}

// Rule 1: the length a child asks for along an axis (request, frame, natural).
double preferredLength(const View& child, const ChildConstraints& c, Axis axis) {
    // A request is clamped at zero. A frame length counts only when it is positive; otherwise the
    // natural length is used.
    if (auto request = c.request(axis)) return std::max(0.0, *request);
    if (double framed = along(child.frame(), axis); framed > 0) return framed;
    return along(naturalSizeOf(child), axis);
}

// Rule 2's main length before the spare length is shared.
double mainBase(const View& child, const ChildConstraints& c, Axis axis) {
    // A stretching child without a request starts from its natural length, ignoring its frame, so
    // its share of the spare length is added to that.
    if (auto request = c.request(axis)) return std::max(0.0, *request);
    if (child.stretches()) return along(naturalSizeOf(child), axis);
    return preferredLength(child, c, axis);
}

// Parallel vectors with one entry per lined-up child; `total` is what the children take along the
// main axis before any spare length is shared.
struct Line {
    std::vector<const View*> children;
    std::vector<ChildConstraints> constraints;
    std::vector<double> lengths;
    std::vector<bool> stretching;
    std::vector<double> gaps;  // gaps[i]: before child i (gaps[0] is the start padding)
    double endPadding = 0;
    double total() const {
        double sum = endPadding;
        for (double g : gaps) sum += g;
        for (double l : lengths) sum += l;
        return sum;
    }
};

// Gap before the first child: its start offset, else 0. Gap before any later child: a relation
// with the previous child, else its previous-sibling offset, else `spacing`. With spacing 8, a
// child related by 12 gets 12 and an unconstrained one gets 8. With equal lengths, lengths of 40,
// 60 and 50 all become 60.
Line lineUp(const View& container, Axis axis) {
    Line line;
    line.children = linedUpChildren(container);
    const auto arrangement = container.arrangement();
    const bool equal = equalLengths(container);
    for (std::size_t i = 0; i < line.children.size(); ++i) {
        const View& child = *line.children[i];
        line.constraints.push_back(constraintsOf(child));
        const auto& c = line.constraints.back();
        line.lengths.push_back(mainBase(child, c, axis));
        // A child with a request along the axis does not stretch unless lengths are equal, in
        // which case every child stretches.
        line.stretching.push_back(equal || (!c.request(axis) && child.stretches()));
        double gap = i == 0 ? 0 : arrangement.spacing;
        if (i == 0) {
            if (auto start = c.start(axis)) gap = *start;
        } else if (auto relation = relationGap(*line.children[i - 1], child, axis)) {
            gap = *relation;
        } else if (auto fromPrevious = c.gapFromPrevious[int(axis)]) {
            gap = *fromPrevious;
        }
        line.gaps.push_back(gap);
    }
    if (!line.children.empty()) {
        // Only the last child's end offset counts as the end padding.
        if (auto end = line.constraints.back().end(axis)) line.endPadding = *end;
    }
    if (equal && !line.lengths.empty()) {
        const double longest = *std::max_element(line.lengths.begin(), line.lengths.end());
        std::fill(line.lengths.begin(), line.lengths.end(), longest);
    }
    return line;
}

// Rule 2's cross axis: the child's length and place across a room of `room` from `lead`.
std::pair<double, double> placeAcross(const View& child, const ChildConstraints& c, Axis crossAxis, double length,
                                      Alignment alignment) {
    // Example: length 100, lead 10, trail 20 gives a room of 70. A centred child of size 30 sits
    // at 10 + (70 - 30) / 2 = 30, and a centre offset then moves it.
    const double lead = c.start(crossAxis).value_or(0);
    const double trail = c.end(crossAxis).value_or(0);
    const double room = length - lead - trail;
    double size;
    if (auto request = c.request(crossAxis)) {
        size = std::max(0.0, *request);
    } else if (alignment == Alignment::fill) {
        size = room;
    } else {
        size = preferredLength(child, c, crossAxis);
        // A child with no frame and no natural length fills the room rather than vanishing.
        if (size <= 0) size = room;
    }
    double position;
    switch (alignment) {
        case Alignment::leading:
        case Alignment::firstBaseline:
            position = lead;
            break;
        case Alignment::trailing:
        case Alignment::lastBaseline:
            position = length - trail - size;
            break;
        default:
            position = lead + (room - size) / 2;
            break;
    }
    position += c.centre(crossAxis).value_or(0);
    return {std::max(0.0, size), position};
}

// The main axis maps to y and height for a column, and to x and width for a row.
Rect makeRect(Axis axis, double mainPos, double mainLen, double crossPos, double crossLen) {
    if (axis == Axis::vertical) return Rect(crossPos, mainPos, crossLen, mainLen);
    return Rect(mainPos, crossPos, mainLen, crossLen);
}

void layOutLine(const View& container, Size size, ContainerLayout& out) {
    const auto arrangement = container.arrangement();
    const Axis axis = mainAxis(arrangement);
    Line line = lineUp(container, axis);
    // Example: main length 300 and total 240 with two stretchers, so each stretcher grows by 30; a
    // total of 360 shrinks each by 60, but never below zero.
    const double spare = along(size, axis) - line.total();
    const auto stretchers = std::count(line.stretching.begin(), line.stretching.end(), true);
    double before = 0;
    if (stretchers > 0) {
        for (std::size_t i = 0; i < line.lengths.size(); ++i) {
            // The share can be negative, so the clamp keeps a length from going below zero.
            if (line.stretching[i]) line.lengths[i] = std::max(0.0, line.lengths[i] + spare / double(stretchers));
        }
    } else if (spare > 0) {
        // The spare length is reported only when nothing stretches and room is left; otherwise it
        // stays zero.
        out.spareLength = spare;
        if (arrangement.pack == Pack::end) before = spare;
        if (arrangement.pack == Pack::center) before = spare / 2;
    }
    double position = before;
    for (std::size_t i = 0; i < line.children.size(); ++i) {
        // Each child's gap is added before it, so `gaps[0]` is measured from the packing offset
        // `before`.
        position += line.gaps[i];
        // The cross room is always the container's whole cross length; the child's own edge
        // offsets are taken off inside `placeAcross`.
        const auto [crossLen, crossPos] = placeAcross(*line.children[i], line.constraints[i], across(axis),
                                                      along(size, across(axis)), arrangement.alignment);
        out.children.push_back({line.children[i], makeRect(axis, position, line.lengths[i], crossPos, crossLen)});
        position += line.lengths[i];
    }
}

// Rule 3, one axis.
std::pair<double, double> placeInOverlay(const View& child, const ChildConstraints& c, Axis axis, double length,
                                         Alignment alignment) {
    // Each axis is placed alone. Example: length 200, s 10, e 30 gives size 160 at 10. With only e
    // 30 and a natural length of 50, the child sits at 200 - 30 - 50 = 120.
    const auto start = c.start(axis), end = c.end(axis), centre = c.centre(axis);
    const double room = length - start.value_or(0) - end.value_or(0);
    double size;
    if (auto request = c.request(axis)) {
        size = std::max(0.0, *request);
    } else if ((start && end) || alignment == Alignment::fill) {
        size = room;
    } else {
        size = preferredLength(child, c, axis);
        if (size <= 0) size = room;
    }
    double position;
    // A start offset decides the position even when an end or centre offset is also set.
    if (start) {
        position = *start;
    } else if (end) {
        position = length - *end - size;
    } else if (centre) {
        // A centre offset ignores the start and end insets and is measured from the middle of the
        // whole length.
        position = (length - size) / 2 + *centre;
    } else if (alignment == Alignment::leading || alignment == Alignment::firstBaseline) {
        position = 0;
    } else if (alignment == Alignment::trailing || alignment == Alignment::lastBaseline) {
        position = length - size;
    } else {
        position = (length - size) / 2;
    }
    return {std::max(0.0, size), position};
}

// Children are handled in subview order; each one's constraints are read once and used for both
// axes.
void layOutOverlay(const View& container, Size size, ContainerLayout& out) {
    const auto alignment = container.arrangement().alignment;
    for (const View* child : placedChildren(container)) {
        const auto c = constraintsOf(*child);
        const auto [w, x] = placeInOverlay(*child, c, Axis::horizontal, size.width, alignment);
        const auto [h, y] = placeInOverlay(*child, c, Axis::vertical, size.height, alignment);
        out.children.push_back({child, Rect(x, y, w, h)});
    }
}

// Takes the largest far edge of the frames measured from the origin, so a negative origin never
// widens the box. With `onlyLoose`, children lined up by a stack view are skipped.
Size framesBoundingBox(const View& container, bool onlyLoose) {
    Size box;
    for (const View* child : placedChildren(container)) {
        if (onlyLoose && isLinedUp(container, *child)) continue;
        const Rect& f = child->frame();
        box.width = std::max(box.width, f.origin.x + f.width());
        box.height = std::max(box.height, f.origin.y + f.height());
    }
    return box;
}

// The natural size of what a container holds, by its arrangement (rule 1c).
Size contentNaturalSize(const View& container) {
    const auto arrangement = container.arrangement();
    // A container that keeps its subviews out of the layout, or has none, has no content size.
    if (!container.drawsSubviews() || container.subviews().empty()) return {};
    if (arrangement.isLinear()) {
        const Axis axis = mainAxis(arrangement);
        Line line = lineUp(container, axis);
        double crossMax = 0;
        for (std::size_t i = 0; i < line.children.size(); ++i) {
            const auto& c = line.constraints[i];
            // Each child's cross size includes its cross-axis edge offsets. Along the main axis,
            // the line's total uses the stretchers' natural lengths and, in `fillEqually`, the
            // longest length for every child.
            const double cross = preferredLength(*line.children[i], c, across(axis)) +
                                 c.start(across(axis)).value_or(0) + c.end(across(axis)).value_or(0);
            crossMax = std::max(crossMax, cross);
        }
        const double main = std::max(0.0, line.total());
        return axis == Axis::vertical ? Size{crossMax, main} : Size{main, crossMax};
    }
    if (arrangement.kind == ArrangementKind::overlay) {
        Size box;
        for (const View* child : placedChildren(container)) {
            const auto c = constraintsOf(*child);
            // The overlay's size is the largest child plus its start and end insets; centre
            // offsets add nothing.
            box.width = std::max(box.width, preferredLength(*child, c, Axis::horizontal) + c.startH.value_or(0) +
                                                c.endH.value_or(0));
            box.height = std::max(box.height, preferredLength(*child, c, Axis::vertical) + c.startV.value_or(0) +
                                                  c.endV.value_or(0));
        }
        return box;
    }
    return framesBoundingBox(container, false);
}

}  // namespace

bool scrollsContent(const View& view) {
    // A `ScrollView` scrolls whatever its arrangement is; any other view scrolls only when it
    // declares `scroll`.
    return dynamic_cast<const ScrollView*>(&view) || view.arrangement().kind == ArrangementKind::scroll;
}

std::vector<const View*> placedChildren(const View& container) {
    std::vector<const View*> out;
    // Gives nothing when the container does not lay out its subviews.
    if (!container.drawsSubviews()) return out;
    for (const auto& v : container.subviews()) {
        if (!v->isHidden()) out.push_back(v.get());
    }
    return out;
}

// A scrolling view's natural size is only its own; its content adds nothing. For any other view,
// each dimension is the larger of its own natural size and what its content needs.
Size naturalSizeOf(const View& view) {
    Size own = view.naturalSize();
    if (scrollsContent(view)) return own;
    Size content = contentNaturalSize(view);
    return {std::max(own.width, content.width), std::max(own.height, content.height)};
}

// The content size starts at the given size. A scrolling line grows only along its main axis: a
// vertical scroll 400 high whose children need 900 gets a content height of 900. A scrolling
// overlay keeps the given size. A fixed scroller takes the largest of the size, the declared
// content size and the frames' bounding box.
ContainerLayout layoutContainer(const View& container, Size size) {
    ContainerLayout out;
    const auto arrangement = container.arrangement();
    out.scrolls = scrollsContent(container);
    out.contentSize = size;
    if (out.scrolls) {
        const auto* scroller = dynamic_cast<const ScrollView*>(&container);
        if (scroller) out.contentOffset = scroller->contentOffset();
        const Size needed = contentNaturalSize(container);
        if (arrangement.isLinear()) {
            const Axis axis = mainAxis(arrangement);
            if (axis == Axis::vertical) {
                out.contentSize.height = std::max(size.height, needed.height);
            } else {
                out.contentSize.width = std::max(size.width, needed.width);
            }
        } else if (arrangement.kind != ArrangementKind::overlay) {
            const Size declared = scroller ? scroller->contentSize() : Size{};
            out.contentSize = {std::max({size.width, declared.width, needed.width}),
                               std::max({size.height, declared.height, needed.height})};
        }
    }
    // The content size and offset are reported even for a view that keeps its subviews out of the
    // layout.
    if (!container.drawsSubviews()) return out;
    if (arrangement.isLinear()) {
        layOutLine(container, out.contentSize, out);
        // A stack view's other subviews sit at their frames.
        for (const View* child : placedChildren(container)) {
            // A stack view's shown subviews that are not arranged are added after the lined-up
            // ones, at their own frames, so they come later in drawing order.
            if (!isLinedUp(container, *child)) out.children.push_back({child, child->frame()});
        }
    } else if (arrangement.kind == ArrangementKind::overlay) {
        layOutOverlay(container, out.contentSize, out);
    } else {
        for (const View* child : placedChildren(container)) out.children.push_back({child, child->frame()});
    }
    return out;
}

const Placement* LayoutPlan::placement(const View& view) const {
    auto it = placements_.find(&view);
    return it == placements_.end() ? nullptr : &it->second;
}

const ContainerLayout* LayoutPlan::containerLayout(const View& container) const {
    auto it = layouts_.find(&container);
    return it == layouts_.end() ? nullptr : &it->second;
}

// The view is recorded before its children, so `order_` lists parents before descendants. A view
// without subviews gets no `layouts_` entry. The content offset shifts the children: with an
// origin y of 100 and an offset y of 250, the children's origin lies at -150. A scrolling view
// becomes the scroller, and its content area becomes the area for everything below it.
void LayoutPlan::place(const View& view, Rect rect, const View* scroller, Rect area) {
    order_.push_back(&view);
    placements_[&view] = {rect, scroller, area};
    if (view.subviews().empty()) return;
    auto layout = layoutContainer(view, rect.size);
    const Point origin{rect.origin.x - layout.contentOffset.x, rect.origin.y - layout.contentOffset.y};
    if (layout.scrolls) {
        scroller = &view;
        area = Rect(origin.x, origin.y, layout.contentSize.width, layout.contentSize.height);
    }
    for (const auto& [child, childRect] : layout.children) {
        place(*child, Rect(origin.x + childRect.origin.x, origin.y + childRect.origin.y, childRect.width(),
                           childRect.height()),
              scroller, area);
    }
    // Stored only after the children are placed; the layout is moved, so `layout` is not used
    // again.
    layouts_[&view] = std::move(layout);
}

LayoutPlan planLayout(const View& root, Rect rootRect) {
    LayoutPlan plan;
    // A hidden root yields an empty plan; otherwise the root's visible area is its own rectangle.
    if (root.isHidden()) return plan;
    plan.place(root, rootRect, nullptr, rootRect);
    return plan;
}

void fitToLayout(const View& root, View& view) {
    // Lays out the whole tree with the root at the origin and at the root's frame size. The view's
    // frame is left alone when the plan has no placement for it.
    const auto plan = planLayout(root, Rect(0, 0, root.frame().width(), root.frame().height()));
    if (const auto* placed = plan.placement(view)) view.setFrame(placed->rect);
}

}  // namespace tq
