#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "LayerOpacity.h"
#include "PointerClicks.h"
#include "platform/media/VideoPlayerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {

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

}  // namespace
}  // namespace tq::test
