/*
 * Runs a screen's life cycle: it builds the root view lazily, drives the appearance state
 * (appearing, appeared, disappearing, disappeared) down through the visible children, and keeps
 * parent and child links. Presentation state lives on the outermost container, the host, in its
 * presented, presenting and window links. Presenting and dismissing call the will-hooks, move
 * views into or out of the window, then call the did-hooks, all before returning; only the
 * completion is handed to the main loop. Segues build the destination from the storyboard, let the
 * source prepare it, then show, present or pop it over.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/DispatchScope.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace tq {

namespace {
// An empty completion is dropped. With an environment it goes onto the main loop, so it runs after
// the caller returns; with no environment (a bare test) it runs at once.
void postCompletion(std::function<void()> completion) {
    if (!completion) return;
    if (Environment::hasCurrent()) {
        Environment::current().loop().post(std::move(completion));
    } else {
        completion();
    }
}

// With no environment the device counts as a phone.
bool onTablet() { return Environment::hasCurrent() && Environment::current().device().idiom == DeviceIdiom::pad; }

// The fallback size when no environment exists is 390 by 844.
Size screenSize() { return Environment::hasCurrent() ? Environment::current().device().screenBounds : Size{390, 844}; }
}  // namespace

ViewController::ViewController() {
    // The navigation item is shown with the screen's view: its changes are the view's.
    navigationItem_.setChangeHandler([this] {
        // Before the view is loaded a navigation item change reports nothing.
        if (view_) view_->changed("navigationItem");
    });
}

ViewController::~ViewController() {
    // Children hold a plain pointer to their parent, so it is cleared here; a child that outlives
    // this screen then has no parent.
    for (auto& child : children_) child->parent_ = nullptr;
}

View& ViewController::view() { return *viewPointer(); }

std::shared_ptr<View> ViewController::viewPointer() {
    if (!view_) {
        loadView();
        // A loadView override that leaves the view unset still gets a plain empty view, so view()
        // can dereference the result.
        if (!view_) view_ = std::make_shared<View>();
        // A screen's root takes the room its container (a navigation column) has left.
        if (!view_->declaresStretch()) view_->setStretches(true);
        // The view is stored before viewDidLoad, so a call to view() inside viewDidLoad returns it
        // without loading again.
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    auto size = screenSize();
    view_ = std::make_shared<View>(Rect(0, 0, size.width, size.height));
}

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem_.setTitle(title_);
}

// ---- Life cycle

void ViewController::beginAppearance(bool appearing, bool animated) {
    if (appearing) {
        // Repeated appearing calls are ignored while appearing or appeared, so each hook runs once
        // per transition. The view is loaded first so that viewWillAppear can use it.
        if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
        loadViewIfNeeded();
        appearance_ = Appearance::appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
        appearance_ = Appearance::disappearing;
        viewWillDisappear(animated);
    }
    // Children get their calls after this screen's own hook; a navigation controller passes them
    // only to its top screen.
    for (auto& child : visibleChildren()) child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool appearing, bool animated) {
    // A strong reference held for the whole call, so a did-hook that drops the last owner of this
    // screen does not destroy it while its children are still being walked.
    auto keep = weak_from_this().lock();
    if (appearing) {
        // An end without a matching begin is ignored.
        if (appearance_ != Appearance::appearing) return;
        appearance_ = Appearance::appeared;
        viewDidAppear(animated);
        // Set by addChild and cleared after the first full appearance.
        movingToParent_ = false;
    } else {
        if (appearance_ != Appearance::disappearing) return;
        appearance_ = Appearance::disappeared;
        viewDidDisappear(animated);
    }
    for (auto& child : visibleChildren()) child->endAppearance(appearing, animated);
}

void ViewController::transitionToSize(Size size, TransitionCoordinator& coordinator) {
    viewWillTransitionToSize(size, coordinator);
    for (auto& child : visibleChildren()) child->transitionToSize(size, coordinator);
    // The presented screen is copied so that it stays alive even if its own transition handler
    // dismisses it.
    if (auto presented = presented_) presented->transitionToSize(size, coordinator);
}

void ViewController::resizeForTransition(Size size) {
    // The origin is kept; only the width and height change.
    if (view_) view_->setFrame(Rect(view_->frame().origin.x, view_->frame().origin.y, size.width, size.height));
    for (auto& child : visibleChildren()) child->resizeForTransition(size);
    viewDidResize();
    // Every screen presented here but a popover has the screen's size (the window lays it over the
    // whole screen): a sheet turns with the screen as a full-screen one does.
    if (presented_ && presented_->styleInEffect_ != ModalPresentationStyle::popover) presented_->resizeForTransition(size);
}

// ---- Containment

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    // Refuses null, this screen itself, a screen that already has a parent, and one that is
    // presented somewhere.
    if (!child || child.get() == this || child->parent_ || child->presenting_.lock()) return;
    // Example: A holds B as a child; B.addChild(A) finds A among B's ancestors and is refused,
    // which prevents a cycle.
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (p == child.get()) return;  // an ancestor cannot become a child
    }
    child->parent_ = this;
    child->movingToParent_ = true;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    auto* parent = parent_;
    if (!parent) return;
    auto keep = weak_from_this().lock();
    DispatchScope::hold(keep);  // a control of this screen may still be dispatching the event that removed it
    auto& siblings = parent->children_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; }),
                   siblings.end());
    parent_ = nullptr;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Walks the parent chain only and returns the first navigation controller found, or null.
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) {
            return std::static_pointer_cast<NavigationController>(nav->weak_from_this().lock());
        }
    }
    return nullptr;
}

// ---- Presentation

ViewController& ViewController::presentationHost() {
    // The outermost container; presented, presenting and window links are read and written on it.
    ViewController* host = this;
    while (host->parent_) host = host->parent_;
    return *host;
}

const ViewController& ViewController::presentationHost() const {
    return const_cast<ViewController*>(this)->presentationHost();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const { return presentationHost().presented_; }

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    return presentationHost().presenting_.lock();
}

std::shared_ptr<Window> ViewController::window() const { return presentationHost().window_.lock(); }

PopoverPresentationController* ViewController::popoverPresentationController() {
    // The popover controller is created on the first call that finds a popover style and is kept
    // afterwards.
    bool popover = modalStyle_ == ModalPresentationStyle::popover ||
                   (modalStyle_ == ModalPresentationStyle::automatic && becomesPopoverOnTablet() && onTablet());
    if (!popover) return nullptr;
    if (!popover_) popover_ = std::make_unique<PopoverPresentationController>();
    return popover_.get();
}

Size ViewController::presentedContentSize() const {
    // A popover with a live presenter uses its preferred size only when both sides are positive;
    // otherwise the default popover size. With no environment the result is a zero size.
    if (styleInEffect_ == ModalPresentationStyle::popover && presenting_.lock()) {
        const Size preferred = preferredContentSize_;
        return preferred.width > 0 && preferred.height > 0 ? preferred : kDefaultPopoverContentSize;
    }
    return Environment::hasCurrent() ? Environment::current().device().screenBounds : Size{};
}

ModalPresentationStyle ViewController::adaptedStyle() {
    auto style = modalStyle_;
    // Example: an automatic share sheet on a tablet becomes a popover and stays one. On a phone it
    // skips this step and ends as a page sheet.
    if (style == ModalPresentationStyle::automatic && becomesPopoverOnTablet() && onTablet()) {
        style = ModalPresentationStyle::popover;
    }
    if (style == ModalPresentationStyle::popover && !onTablet()) {
        // A phone has no room for a popover: it adapts unless its delegate says otherwise.
        auto* popover = popoverPresentationController();
        auto delegate = popover ? popover->delegate() : nullptr;
        // With no delegate a phone shows the popover full screen; a delegate answering none keeps
        // it a popover.
        auto answer = delegate ? delegate->adaptivePresentationStyle(*popover) : ModalPresentationStyle::fullScreen;
        style = answer == ModalPresentationStyle::none ? ModalPresentationStyle::popover : answer;
    }
    if (style == ModalPresentationStyle::automatic || style == ModalPresentationStyle::none) {
        style = ModalPresentationStyle::pageSheet;
    }
    return style;
}

bool ViewController::coversPresenter() const {
    // Only these two styles hide the presenter, so only they make it disappear.
    return styleInEffect_ == ModalPresentationStyle::fullScreen || styleInEffect_ == ModalPresentationStyle::currentContext;
}

bool ViewController::present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion) {
    auto& host = presentationHost();
    if (!controller || host.presented_ || controller->parent_ || controller->presenting_.lock()) return false;
    // Walks up the presenting chain from the host. Example: A presents B; B then tries to present
    // A, finds A above itself and is refused.
    for (ViewController* p = &host; p; p = p->presenting_.lock().get()) {
        if (p == controller.get()) return false;  // it would present itself again further up
    }
    // The adapted style is fixed here and used until the next presentation.
    controller->styleInEffect_ = controller->adaptedStyle();
    controller->presentedAnimated_ = animated;
    host.presented_ = controller;
    controller->presenting_ = host.weak_from_this();
    controller->window_ = host.window_;

    // The presenter leaves only if it is covered and fully on screen; the flag tells dismissal
    // whether to bring it back.
    bool hostLeaves = controller->coversPresenter() && host.appearance_ == Appearance::appeared;
    controller->presenterLeft_ = hostLeaves;
    // The order is: host will-disappear, presented will-appear, view into the window, host
    // did-disappear, presented did-appear.
    if (hostLeaves) host.beginAppearance(false, animated);
    controller->beingPresented_ = true;
    if (controller->styleInEffect_ == ModalPresentationStyle::popover) {
        // A popover shows the screen at its own size, not the device's.
        controller->loadViewIfNeeded();
        const Size size = controller->presentedContentSize();
        controller->view().setFrame(Rect(0, 0, size.width, size.height));
    }
    controller->beginAppearance(true, animated);
    // Without a window on the host the view is not added anywhere.
    if (auto window = controller->window_.lock()) window->addSubview(controller->viewPointer());
    if (hostLeaves) host.endAppearance(false, animated);
    controller->endAppearance(true, animated);
    controller->beingPresented_ = false;
    postCompletion(std::move(completion));
    return true;
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    auto& host = presentationHost();
    // If the host presents a screen, that chain is dismissed. Otherwise, if the host was itself
    // presented, its presenter dismisses the chain that starts with the host.
    if (host.presented_) {
        host.dismissPresentedChain(animated);
    } else if (auto presenter = host.presenting_.lock()) {
        presenter->dismissPresentedChain(animated);
    }
    postCompletion(std::move(completion));
}

void ViewController::dismissPresentedChain(bool animated) {
    std::vector<std::shared_ptr<ViewController>> chain;
    // Example: A presents B and B presents C; from A the chain is [B, C].
    for (auto p = presented_; p; p = p->presented_) chain.push_back(p);
    if (chain.empty()) return;
    // Only the first screen covered A, so only its flag decides whether A reappears.
    bool hostReturns = chain.front()->presenterLeft_;

    // Will-disappear runs top first: C, then B.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->beingDismissed_ = true;
        (*it)->beginAppearance(false, animated);
    }
    if (hostReturns) beginAppearance(true, animated);
    // Each screen's view leaves the window and all of its links are cut before any did-hook runs.
    for (auto& controller : chain) {
        DispatchScope::hold(controller);  // its own control may be dispatching this dismissal
        if (controller->isViewLoaded()) controller->view().removeFromSuperview();
        controller->presenting_.reset();
        controller->window_.reset();
        controller->presented_.reset();
    }
    presented_.reset();
    // Did-disappear also runs top first; each screen's popover delegate is told after that
    // screen's hook.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->endAppearance(false, animated);
        (*it)->beingDismissed_ = false;
        if (auto* popover = (*it)->popover_.get()) {
            if (auto delegate = popover->delegate()) delegate->popoverPresentationControllerDidDismissPopover(*popover);
        }
    }
    if (hostReturns) endAppearance(true, animated);
}

void ViewController::show(std::shared_ptr<ViewController> controller, const std::any&) {
    // A screen inside a navigation controller pushes, a navigation controller pushes onto itself,
    // and anything else presents animated.
    if (auto nav = navigationController()) {
        nav->pushViewController(std::move(controller), true);
    } else if (auto self = std::dynamic_pointer_cast<NavigationController>(shared_from_this())) {
        self->pushViewController(std::move(controller), true);
    } else {
        present(std::move(controller), true);
    }
}

// ---- Segues

bool ViewController::triggerSegue(const std::string& identifier, const std::any& sender) {
    if (!shouldPerformSegue(identifier, sender)) return false;
    return performSegue(identifier, sender);
}

bool ViewController::performSegue(const std::string& identifier, const std::any& sender) {
    if (!storyboard_) return false;
    const auto* definition = storyboard_->segue(storyboardIdentifier_, identifier);
    if (!definition) return false;
    auto segueDefinition = *definition;  // preparation may register more segues
    auto destination = storyboard_->instantiateViewController(segueDefinition.destination);
    if (!destination) return false;

    auto self = shared_from_this();
    StoryboardSegue segue(identifier, self, destination);
    // Runs before the destination is shown, so the source can configure it first.
    prepareForSegue(segue, sender);

    switch (segueDefinition.kind) {
        case SegueKind::show:
            show(destination, sender);
            return true;
        case SegueKind::presentModally:
            destination->setModalPresentationStyle(segueDefinition.presentationStyle);
            return present(destination, segueDefinition.animated);
        case SegueKind::popover: {
            destination->setModalPresentationStyle(ModalPresentationStyle::popover);
            auto* popover = destination->popoverPresentationController();
            // The storyboard's anchor is set first; a view or bar button item given as the sender
            // then overrides it.
            if (!segueDefinition.anchorIdentifier.empty() && isViewLoaded()) {
                if (auto* anchor = view().viewWithIdentifier(segueDefinition.anchorIdentifier)) {
                    popover->setSourceView(anchor->shared_from_this());
                }
            }
            if (const auto* view = std::any_cast<std::shared_ptr<View>>(&sender)) popover->setSourceView(*view);
            if (const auto* item = std::any_cast<std::shared_ptr<BarButtonItem>>(&sender)) popover->setBarButtonItem(*item);
            return present(destination, segueDefinition.animated);
        }
    }
    return false;
}

}  // namespace tq
