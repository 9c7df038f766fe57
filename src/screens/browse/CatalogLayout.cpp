// The catalogue screen's layout, built in code as the storyboards "Main" and "Main-ipad" hold it:
// the order control above the table, the tool bar below it, and the bar buttons.
#include <memory>

#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/Storyboard.h"
#include "screens/browse/CatalogController.h"
#include "screens/browse/ListScreenLayout.h"

namespace tq {

// Fills the controller it refers to, so it lives only as long as loadView needs it. `build` must
// run before `wireActions`, because the actions attach to the `segmentBar` and `toolBar` that
// `build` creates.
struct CatalogLayout {
    CatalogController& s;

    void build(View& root) {
        const double width = root.frame().width();
        const double height = root.frame().height();
        const double barHeight = 44;
        root.setArrangement(Arrangement::column(8));

        // The order control starts with three untitled segments, and the middle one (index 1) is
        // selected.
        s.segmentBar = std::make_shared<SegmentedControl>(std::vector<std::string>{"", "", ""});
        s.segmentBar->setIdentifier("segmentBar");
        // Example: on a root 375 wide, the control runs from x 8 to x 367 and is 32 high.
        s.segmentBar->setFrame(Rect(8, 8, width - 16, 32));
        s.segmentBar->setSelectedSegmentIndex(1);
        root.addSubview(s.segmentBar);

        // The table starts at y 48 (the control's 8 + 32 + 8) and stops above the bar. On a root
        // 667 high, its height is 667 - 48 - 44 = 575.
        s.tableView = std::make_shared<TableView>(Rect(0, 48, width, height - 48 - barHeight));
        s.tableView->setIdentifier("tableView");
        s.tableView->setAlpha(0);  // the list entrance shows it
        root.addSubview(s.tableView);

        // Pinned to the bottom edge, at the full width, 44 high.
        s.toolBar = std::make_shared<Toolbar>(Rect(0, height - barHeight, width, barHeight));
        s.toolBar->setIdentifier("toolBar");
        root.addSubview(s.toolBar);
    }

    void wireActions() {
        // `shared_from_this` needs the controller to be owned by a `shared_ptr`, as the registered
        // factory makes it. Each action holds it only weakly, so the buttons do not keep the
        // screen alive.
        std::weak_ptr<CatalogController> weak = std::static_pointer_cast<CatalogController>(s.shared_from_this());
        // Turns a member function into a callback that runs it only while the controller still
        // exists.
        auto on = [weak](void (CatalogController::*method)()) {
            return [weak, method] {
                if (auto self = weak.lock()) ((*self).*method)();
            };
        };
        s.segmentBar->addAction(ControlEvent::valueChanged, [weak](Control& sender) {
            if (auto self = weak.lock()) self->segmentedBarTouch(static_cast<SegmentedControl&>(sender));
        });
        s.btnSearch = std::make_shared<BarButtonItem>(SystemBarItem::none, on(&CatalogController::showSearch));
        s.btnSearch->setImage(Image::named("search"));
        s.navigationItem().setRightBarButtonItem(s.btnSearch);

        // The home button has no title; only its image shows.
        auto home = std::make_shared<BarButtonItem>("", on(&CatalogController::toHome));
        home->setImage(Image::named("home"));
        s.navigationItem().setLeftBarButtonItem(home);
        // The home button is shown next to the back button, not in its place.
        s.navigationItem().setLeftItemsSupplementBackButton(true);

        s.btnCheckForUpdate = std::make_shared<BarButtonItem>(SystemBarItem::none, on(&CatalogController::checkForUpdates));
        s.btnCheckForUpdate->setImage(Image::named("refresh"));
        // The flexible space pushes the refresh button to the bar's right end.
        s.toolBar->setItems({std::make_shared<BarButtonItem>(SystemBarItem::flexibleSpace), s.btnCheckForUpdate});
    }
};

void CatalogController::loadView() {
    // The root takes the device's screen size, not a size from a parent view.
    auto size = Environment::current().device().screenBounds;
    auto root = std::make_shared<View>(Rect(0, 0, size.width, size.height));
    setView(root);
    CatalogLayout layout{*this};
    layout.build(*root);
    layout.wireActions();
}

void CatalogController::viewDidResize() {
    // Before the view is loaded, or without a table, there is nothing to fit.
    if (isViewLoaded() && tableView) fitToLayout(view(), *tableView);
}

void CatalogController::registerIn(StoryboardRegistry& registry) {
    // The same factory and segue go into both storyboards, so phone and tablet resolve the same
    // screen identifier.
    for (const char* name : {"Main", "Main-ipad"}) {
        auto& storyboard = registry.storyboard(name);
        storyboard.registerScreen("CatalogController", [] { return std::make_shared<CatalogController>(); });
        // A row shows the tour screen once the selection has put the tour in the application state.
        storyboard.addSegue(
            {.identifier = "showTourDetail", .destination = "TourDetailController", .source = "CatalogController"});
    }
}

}  // namespace tq
