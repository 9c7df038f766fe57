/*
 * Lists the tours that the network service returns for its last network identifier, under the
 * title of the service's current tour. Loading registers the catalogue cell, sends the request and
 * shows the progress overlay. `loadInFlight_` marks the wait, so a reply that comes after the
 * visitor left is dropped. Rows in section 0 map one to one onto `catalogue`. Choosing a row
 * stores its tour for the detail screen before the segue.
 */
#include "screens/browse/NetworkController.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "screens/browse/CatalogueCell.h"
#include "screens/browse/TourSelection.h"
#include "service/Network.h"

namespace tq {

NetworkController::NetworkController() : app(AppDelegate::shared()) {}

void NetworkController::registerIn(StoryboardRegistry& registry) {
    for (const char* name : {"Main", "Main-ipad"}) {
        auto& storyboard = registry.storyboard(name);
        storyboard.registerScreen("NetworkController", [] { return std::make_shared<NetworkController>(); });
        storyboard.addSegue(
            {.identifier = "showTourDetail", .destination = "TourDetailController", .source = "NetworkController"});
    }
}

void NetworkController::loadView() {
    auto size = Environment::current().device().screenBounds;
    auto root = std::make_shared<View>(Rect(0, 0, size.width, size.height));
    setView(root);
    root->setArrangement(Arrangement::column());
    // The table starts at the root's bounds, and viewDidResize fits it to the layout afterwards.
    tableView = std::make_shared<TableView>(root->bounds());
    tableView->setIdentifier("tableView");
    root->addSubview(tableView);
}

// The rows are laid out at the table's own width and height: after a turn, the table takes the
// place the screen's layout now gives it.
void NetworkController::viewDidResize() {
    if (isViewLoaded() && tableView) fitToLayout(view(), *tableView);
}

void NetworkController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<NetworkController>(shared_from_this());
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    CatalogueCell::registerIn(*tableView);

    auto& network = Network::shared();
    // The tour is taken once, so the title keeps it even if the service's current tour changes
    // later.
    networkTour = network.currentTour;
    // Without a list to ask for, the screen stays empty rather than ask for nothing.
    if (!network.lastNetworkId || network.lastNetworkId->empty()) return;
    ProgressOverlay::shared().show();
    loadInFlight_ = true;
    std::weak_ptr<NetworkController> weak = self;
    // `forNetwork` has to be set before the view loads, because its value is read only here.
    network.getNetworkCatalogue(*network.lastNetworkId, forNetwork, [weak](bool success) {
        // A list the visitor has left ended its wait; the screen in front is not this reply's.
        auto self = weak.lock();
        if (!self || !self->loadInFlight_) return;
        self->loadInFlight_ = false;
        ProgressOverlay::shared().dismiss();
        // After a failure `catalogue` keeps what it held before (empty on a first load). The table
        // is reloaded either way.
        if (success) self->catalogue = Network::shared().networkCatalogue;
        self->tableView->reloadData();
    });
}

void NetworkController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The interface language is restored only when coming back from a screen above, not on the
    // first push.
    if (!isMovingToParent()) restoreInterfaceLanguage(app);
    tableView->reloadData();
    navigationItem().setTitle(networkTour ? networkTour->title.value_or("") : "");
}

void NetworkController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Only leaving the stack ends the wait. A screen pushed on top leaves the request pending.
    if (isMovingFromParent() && loadInFlight_) {
        loadInFlight_ = false;
        ProgressOverlay::shared().dismiss();
    }
    // viewWillAppear sets the title again.
    navigationItem().setTitle("");
}

void NetworkController::viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) {
    ViewController::viewWillTransitionToSize(size, coordinator);
    // Row heights depend on the screen bounds, so the rows are measured again after a turn.
    tableView->reloadData();
}

TourRef NetworkController::tourAt(IndexPath indexPath) const {
    // With 3 tours, row 3, a negative row or any other section gives no tour. configureCell then
    // fills nothing.
    if (indexPath.section != 0 || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= catalogue.size()) {
        return nullptr;
    }
    return catalogue[static_cast<std::size_t>(indexPath.row)];
}

int NetworkController::numberOfRowsInSection(TableView&, int section) {
    return section == 0 ? static_cast<int>(catalogue.size()) : 0;
}

std::shared_ptr<TableViewCell> NetworkController::cellForRowAt(TableView& table, IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<CatalogueCell>(table.dequeueReusableCell(CatalogueCell::cellIdentifier, indexPath));
    // A dequeued cell of another type gives no cell.
    if (!cell) return nullptr;
    cell->tour = tourAt(indexPath);
    cell->configureCell();
    return cell;
}

std::optional<double> NetworkController::heightForRowAt(TableView&, IndexPath) {
    auto& device = Environment::current().device();
    if (device.idiom == DeviceIdiom::pad) return 135;
    // A tablet gets 135 in either orientation. A phone gets 120 in landscape and 105 in portrait.
    return device.screenBounds.height < device.screenBounds.width ? 120 : 105;
}

void NetworkController::didSelectRowAt(TableView& table, IndexPath indexPath) {
    table.deselectRow(indexPath, false);
    // No segue runs when selectTourForDetail returns false. The chosen cell is passed as the
    // segue's sender.
    if (!selectTourForDetail(app, tourAt(indexPath))) return;
    triggerSegue("showTourDetail", table.cellForRowAt(indexPath));
}

}  // namespace tq
