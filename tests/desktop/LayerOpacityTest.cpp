#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "LayerOpacity.h"
#include "PointerClicks.h"
#include "WebMapScene.h"
#include "desktop/presenters/Popovers.h"
#include "desktop/presenters/Presenters.h"
#include "platform/media/VideoPlayerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "screens/maps/PoiSelectController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// One row that offers an action when swiped.
class SwipeableRow : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath at) override {
        auto cell = table.dequeueReusableCell("row", at);
        cell->textLabel().setText("Lyon");
        return cell;
    }
    std::optional<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(TableView&, IndexPath) override {
        return SwipeActionsConfiguration{{ContextualAction{ContextualAction::Style::destructive, "Delete", {}, {}}}};
    }
};

// A screen with something beneath each layer: a text, a card over it, a row and a button.
struct LayeredScreen {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<Label> beneath = std::make_shared<Label>(Rect(40, 40, 400, 200));
    std::shared_ptr<View> card = std::make_shared<View>(Rect(60, 60, 300, 120));
    std::shared_ptr<SwipeableRow> rows = std::make_shared<SwipeableRow>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(40, 300, 400, 44));
    std::shared_ptr<Button> anchor = std::make_shared<Button>(Rect(500, 40, 120, 44));

    LayeredScreen() {
        auto& root = screen->view();
        root.setArrangement(Arrangement::fixed());
        root.setBackgroundColor(Color::white());
        beneath->setText("Beneath every layer");
        root.addSubview(beneath);
        // A card of its own making, over the text: no list names it.
        card->setIdentifier("hintCard");
        card->setBackgroundColor(Color::white());
        card->setCornerRadius(8);
        card->addSubview(std::make_shared<Label>(Rect(10, 10, 200, 30)));
        root.addSubview(card);
        table->setRowHeight(44);
        table->setDataSource(rows);
        table->setDelegate(rows);
        root.addSubview(table);
        table->reloadData();
        anchor->setTitle("Anchor");
        root.addSubview(anchor);
    }
};

// Every kind of layer drawn over another, whoever draws it, is found by what it is and held to
// opacity: each is shown as it is drawn today, where it hides what lies beneath it, then made
// see-through on purpose, where the check names it.
TEST(LayerOpacityTest, EveryLayerOverAnotherIsFoundAndHeldToOpacity) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    LayeredScreen s;
    app.open(showInWindow(s.screen));
    std::shared_ptr<ViewController> presented;
    auto present = [&](std::shared_ptr<ViewController> screen) {
        presented = std::move(screen);
        ASSERT_TRUE(s.screen->present(presented, false));
        app.settle();
    };
    GtkWidget* swipeActions = nullptr;

    struct Case {
        const char* layer;  // what the check calls it
        std::function<void()> show, hide;
    };
    const Case cases[] = {
        {"hintCard", [] {}, [] {}},
        // The overlay changes no view: the window draws it at its next flush.
        {"tq-progress",
         [&] {
             ProgressOverlay::shared().show("Chargement");
             app.desktop->flush();
         },
         [&] {
             ProgressOverlay::shared().dismiss();
             app.desktop->flush();
         }},
        {"tq-popover-arrow",
         [&] {
             auto popover = std::make_shared<ViewController>();
             popover->setModalPresentationStyle(ModalPresentationStyle::popover);
             popover->popoverPresentationController()->setSourceView(s.anchor);
             present(popover);
         },
         [&] { presented->dismiss(false); }},
        {"tq-player-controls", [&] { present(std::make_shared<VideoPlayerViewController>()); },
         [&] { presented->dismiss(false); }},
        {"popover tq-swipe-actions",
         [&] {
             auto cell = s.table->cellForRowAt({0, 0});
             ASSERT_TRUE(cell && clickWidget(app.widgetOf(*cell), 3)) << "xdotool could not click";
             ASSERT_TRUE(app.waitFor([&] {
                 swipeActions = findWidget(app.widgetOf(*cell), [](GtkWidget* w) { return GTK_IS_POPOVER(w) && gtk_widget_get_mapped(w); });
                 return swipeActions != nullptr;
             })) << "the row offers no actions";
         },
         [&] { gtk_popover_popdown(GTK_POPOVER(swipeActions)); }},
    };
    auto faultOf = [&](const std::string& layer) -> std::optional<Fault> {
        for (const auto& fault : seeThroughFaults(*app.desktop)) {
            if (fault.subject.rfind(layer, 0) == 0) return fault;
        }
        return std::nullopt;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        c.show();
        app.settle();
        GtkWidget* widget = nullptr;
        for (const auto& layer : layersOverOthers(*app.desktop)) {
            if (layer.name.rfind(c.layer, 0) == 0) widget = layer.widget;
        }
        ASSERT_TRUE(widget) << "the layer is not found";
        EXPECT_TRUE(writeScreenshot(gtk_window_get_child(app.desktop->gtkWindow()), std::string("layer-") + c.layer));
        if (auto fault = faultOf(c.layer)) ADD_FAILURE() << "as drawn today: " << fault->detail;
        gtk_widget_set_opacity(widget, 0.5);
        app.turn();
        EXPECT_TRUE(faultOf(c.layer)) << "a layer at half its opacity is not reported";
        gtk_widget_set_opacity(widget, 1);
        c.hide();
        app.settle();
    }
}

// A popover whose own ground is taken away, whose rows paint theirs: what lies beneath shows only
// through its header or through the gap of a point between its rows, and the check names it
// either way.
TEST(LayerOpacityTest, APopoverShowingThroughItsHeaderOrItsGapsIsNamed) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    LayeredScreen s;
    app.open(showInWindow(s.screen));
    const struct {
        const char* name;
        bool headerPainted;
        double gap;
    } cases[] = {{"its header", false, 0}, {"the gaps between its rows", true, 1}, {"neither", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto popover = std::make_shared<ViewController>();
        popover->setPreferredContentSize({320, 480});
        popover->setModalPresentationStyle(ModalPresentationStyle::popover);
        popover->popoverPresentationController()->setSourceView(s.anchor);
        auto& root = popover->view();
        root.setArrangement(Arrangement::fixed());
        auto header = std::make_shared<Label>(Rect(0, 0, 320, 50));
        header->setText("Points");
        if (c.headerPainted) header->setBackgroundColor(Color::white());
        root.addSubview(header);
        for (int row = 0; row < 2; ++row) {
            auto cell = std::make_shared<View>(Rect(0, 50 + row * 215 + (row ? c.gap : 0), 320, 215 - (row ? c.gap : 0)));
            cell->setBackgroundColor(Color::white());
            root.addSubview(cell);
        }
        ASSERT_TRUE(s.screen->present(popover, false));
        app.settle();
        GtkWidget* widget = app.widgetOf(root);
        ASSERT_TRUE(widget);
        // Drawn without its own ground, on purpose.
        gtk_widget_remove_css_class(widget, "tq-popover");
        app.turn();
        std::optional<Fault> named;
        for (const auto& fault : seeThroughFaults(*app.desktop)) {
            if (fault.subject == kindName(typeid(*popover))) named = fault;
        }
        if (c.headerPainted && c.gap == 0) {
            EXPECT_FALSE(named) << named->detail;
        } else {
            EXPECT_TRUE(named) << "a popover that shows what lies beneath through " << c.name << " is not reported";
        }
        popover->dismiss(false);
        app.settle();
    }
}

// The tablet's point list, a popover over the web map, hides the map wherever it lies: its header
// and the gaps between its rows as much as its rows.
TEST(LayerOpacityTest, TheTabletsPointListHidesTheMapBeneath) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto map = openMap(app, false);
    ASSERT_TRUE(map);
    map->showPoiSelectController();
    app.settle();
    auto list = std::dynamic_pointer_cast<PoiSelectController>(map->presentedViewController());
    ASSERT_TRUE(list) << "the point list is not shown";
    ASSERT_EQ(app.desktop->presenters().popovers().shown(), list) << "the point list is not a popover";
    EXPECT_TRUE(writeScreenshot(gtk_window_get_child(app.desktop->gtkWindow()), "layer-point-list-tablet"));
    bool found = false;
    for (const auto& layer : layersOverOthers(*app.desktop)) found = found || layer.widget == app.widgetOf(list->view());
    EXPECT_TRUE(found) << "the popover is not among the layers";
    for (const auto& fault : seeThroughFaults(*app.desktop)) ADD_FAILURE() << fault.subject << ": " << fault.detail;
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
