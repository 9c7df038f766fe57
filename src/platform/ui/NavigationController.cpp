/*
 * Keeps a stack of child view controllers whose last entry is the top screen, and shows them in a
 * view laid out as a column: the navigation bar, then the top screen's view. Pushing, popping and
 * replacing the stack each record an operation, change the children, and rebuild the view through
 * `installTopView`. When the controller is visible, these calls bracket that rebuild with begin
 * and end appearance calls on the leaving and arriving screens. The back button's visibility and
 * title come from the top screen's and the previous screen's navigation items.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/DispatchScope.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/UiApplication.h"

namespace tq {

// The bar takes the current environment's `NavigationBarAppearance` when there is one; with no
// environment or no appearance it keeps its defaults. Only the black style is applied, so a
// non-black flag leaves the bar's style as it was.
NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {
    // Every new bar takes the look the application set for all of them.
    if (!Environment::hasCurrent()) return;
    const auto* look = Environment::current().existing<NavigationBarAppearance>();
    if (!look) return;
    bar_->setBarTintColor(look->barTintColor);
    if (look->blackBarStyle) bar_->setBarStyle(BarStyle::black);
    bar_->setBackIndicatorImage(look->backIndicatorImage);
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
    // A null root leaves the stack empty.
    if (root) addChild(std::move(root));
}

// The bar is added before the top view so that it comes first in the column.
void NavigationController::loadView() {
    ViewController::loadView();
    auto& root = view();  // loaded: the base set it
    // A column: the bar first, then the top screen's view, which takes the rest of the height.
    root.setArrangement(Arrangement::column());
    bar_->setFrame(Rect(0, 0, root.frame().width(), NavigationBar::height));
    root.addSubview(bar_);
    installTopView();
}

// With the bar hidden, the top view gets the whole bounds. Otherwise it sits below the bar with
// the remaining height, and a view shorter than the bar gives it a height of zero.
Rect NavigationController::topViewFrame() const {
    const Rect bounds = view_ ? view_->bounds() : Rect();
    if (bar_->isHidden()) return bounds;
    const double barHeight = NavigationBar::height;
    return Rect(0, barHeight, bounds.width(), std::max(0.0, bounds.height() - barHeight));
}

// Does nothing before the view is loaded. The top view is resized only while it is still a subview
// of this controller's view.
void NavigationController::placeViews() {
    if (!isViewLoaded()) return;
    bar_->setFrame(Rect(0, 0, view_->frame().width(), NavigationBar::height));
    auto top = topViewController();
    if (top && top->isViewLoaded() && top->view_->superview() == view_.get()) top->view_->setFrame(topViewFrame());
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back();
}

// Follows the chain of presented controllers to the last one; with nothing presented, the top
// screen is visible.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto presented = presentedViewController();
    if (!presented) return topViewController();
    while (auto next = presented->presentedViewController()) presented = next;
    return presented;
}

// Only the top screen counts as visible among the children.
std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const {
    auto top = topViewController();
    if (!top) return {};
    return {top};
}

// A controller may join only when it is not this one, has no parent and is not presented by
// another.
bool NavigationController::canJoin(const ViewController& controller) const {
    return &controller != this && !controller.parent() && !controller.presentingViewController();
}

// Removes every subview except the bar, so only the current top view sits under the bar.
void NavigationController::installTopView() {
    if (!isViewLoaded()) return;
    auto top = topViewController();
    auto& root = view();
    auto current = root.subviews();
    for (auto& sub : current) {
        if (sub != bar_) sub->removeFromSuperview();
    }
    if (!top) return;
    auto topView = top->viewPointer();  // may run the screen's viewDidLoad, which may push again
    // If loading the view pushed another screen, that push already installed its own view, so this
    // one stops.
    if (top != topViewController()) return;
    const Rect frame = topViewFrame();
    // Compared before `setFrame`, so `resizeForTransition` runs only when the size really changed.
    const bool resized = topView->frame().size != frame.size;
    topView->setFrame(frame);
    root.addSubview(topView);
    // A screen that lay under another while the device turned places its views at its new size,
    // as one on top did during the turn.
    if (resized) top->resizeForTransition(frame.size);
}

bool NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    // A rejected controller records no operation.
    if (!controller || !canJoin(*controller)) return false;
    operations_.push_back({NavigationOperation::Kind::push, animated});
    auto previous = topViewController();
    // Visibility is read before the stack changes and decides whether any appearance calls are
    // made.
    bool onScreen = isVisible();
    addChild(controller);
    if (onScreen) {
        if (previous) previous->beginAppearance(false, animated);
        controller->beginAppearance(true, animated);
    }
    installTopView();
    if (onScreen) {
        if (previous) previous->endAppearance(false, animated);
        controller->endAppearance(true, animated);
    }
    return true;
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // Needs at least two screens; pops down to the one under the top and returns the popped
    // screen.
    if (children().size() < 2) return nullptr;
    auto popped = popTo(children().size() - 2, NavigationOperation::Kind::pop, animated);
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (children().empty()) return {};
    // With a single screen, `popTo` still records the operation and returns nothing.
    return popTo(0, NavigationOperation::Kind::popToRoot, animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController& controller,
                                                                                       bool animated) {
    const auto& stack = children();
    // Looks for the controller by identity; when it is not in the stack, nothing is recorded.
    auto it = std::find_if(stack.begin(), stack.end(), [&](const auto& c) { return c.get() == &controller; });
    if (it == stack.end()) return {};
    return popTo(static_cast<std::size_t>(it - stack.begin()), NavigationOperation::Kind::popTo, animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popTo(std::size_t index, NavigationOperation::Kind kind,
                                                                         bool animated) {
    // The operation is recorded before the index check, so a pop that removes nothing still shows
    // up in `operations_`.
    operations_.push_back({kind, animated});
    if (index + 1 >= children().size()) return {};
    // The popped screens are copied in stack order, so the leaving screen, the old top, is the
    // last one.
    std::vector<std::shared_ptr<ViewController>> popped(children().begin() + static_cast<std::ptrdiff_t>(index) + 1,
                                                        children().end());
    auto leaving = popped.back();
    auto arriving = children()[index];
    bool onScreen = isVisible();

    // The flag stays set through the removal and both appearance calls, and is cleared afterwards.
    leaving->movingFromParent_ = true;
    if (onScreen) {
        leaving->beginAppearance(false, animated);
        arriving->beginAppearance(true, animated);
    }
    // Only the screen on top hears of leaving; those beneath it just go, as on the platform.
    for (auto& controller : popped) controller->removeFromParent();
    installTopView();
    if (onScreen) {
        leaving->endAppearance(false, animated);
        arriving->endAppearance(true, animated);
    }
    leaving->movingFromParent_ = false;
    return popped;
}

// Nulls, this controller, duplicates and controllers held by another parent are dropped. Screens
// already in this stack are kept. When the top screen does not change, no appearance calls are
// made. For example, the stack A, B set to B, C removes A, adds C and ends as B, C.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    operations_.push_back({NavigationOperation::Kind::setStack, animated});
    auto previous = topViewController();
    std::vector<std::shared_ptr<ViewController>> accepted;
    for (auto& controller : controllers) {
        if (!controller || controller.get() == this) continue;
        if (std::find(accepted.begin(), accepted.end(), controller) != accepted.end()) continue;
        bool inThisStack = controller->parent().get() == this;
        if (!inThisStack && !canJoin(*controller)) continue;
        accepted.push_back(controller);
    }
    auto arriving = accepted.empty() ? nullptr : accepted.back();
    bool onScreen = isVisible() && previous != arriving;
    if (onScreen) {
        if (previous) previous->beginAppearance(false, animated);
        if (arriving) arriving->beginAppearance(true, animated);
    }
    auto old = children();
    for (auto& controller : old) {
        if (std::find(accepted.begin(), accepted.end(), controller) == accepted.end()) controller->removeFromParent();
    }
    for (auto& controller : accepted) {
        if (controller->parent().get() != this) addChild(controller);
    }
    // Keep the order asked for.
    for (std::size_t i = 0; i < accepted.size(); ++i) children_[i] = accepted[i];
    installTopView();
    if (onScreen) {
        if (previous) previous->endAppearance(false, animated);
        if (arriving) arriving->endAppearance(true, animated);
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;
    bar_->setHidden(hidden);
    placeViews();
}

bool NavigationController::isBackButtonShown() const {
    // Shown only with two or more screens, when the top screen's item does not hide it and has no
    // left items, or has left items that supplement the back button.
    if (children().size() < 2) return false;
    auto& item = topViewController()->navigationItem();
    if (item.hidesBackButton()) return false;
    return item.leftBarButtonItems().empty() || item.leftItemsSupplementBackButton();
}

std::string NavigationController::backButtonTitle() const {
    const auto& stack = children();
    if (stack.size() < 2) return {};
    auto& previous = stack[stack.size() - 2]->navigationItem();
    // The minimal mode gives no title. Otherwise the previous screen's back item title is used,
    // else its own title, and an empty title or the generic mode falls back to the system's back
    // text.
    if (previous.backButtonDisplayMode() == BackButtonDisplayMode::minimal) return {};
    std::string title = previous.backBarButtonItem() ? previous.backBarButtonItem()->title() : previous.title();
    if (title.empty() || previous.backButtonDisplayMode() == BackButtonDisplayMode::generic) {
        title = systemText(SystemText::back);
    }
    return title;
}

bool NavigationController::tapBackButton() {
    // Does nothing unless the back button is shown and the bar can be interacted with in the tree;
    // in that case a screen is popped and the call returns true.
    if (!isBackButtonShown() || !bar_->isInteractiveInTree()) return false;
    DispatchScope scope(weak_from_this().lock());
    popViewController(true);
    return true;
}

}  // namespace tq
