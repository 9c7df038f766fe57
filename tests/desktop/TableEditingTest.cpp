/*
 * Drives the stored-tours list in editing mode through the drawn window. The fixture stores three
 * tours, pushes the catalogue screen in favourites mode onto a navigation controller and waits
 * until it lists all three. Each test then clicks the bar's edit button before working on rows.
 * Rows are reached through the table's cells and their widgets, and the row's editing controls
 * only through the widget names "tq-delete-control" and "tq-delete-confirmation". The tests cover
 * the two-step delete by keyboard and by pointer, withdrawing a revealed Delete, and the
 * platform's words in each interface language.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "desktop/presenters/Presenters.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/TableView.h"
#include "screens/browse/CatalogController.h"
#include "storage/DBManager.h"
#include "storage/TourStore.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// The JSON reply for one stored tour; the id goes into both circuit_id and the title, so "20"
// gives "Tour 20" in Lyon, France.
std::string storedTour(const std::string& id) {
    return R"({"results":[{"circuit_id":")" + id + R"(","title":"Tour )" + id +
           R"(","language":"en","city":{"name":"Lyon","country_name":"France"}}],"status":"success"})";
}

// A mapped widget named `name` below `root`.
GtkWidget* shownNamed(GtkWidget* root, const std::string& name) {
    // A row whose cell is not made gives a null root here, which rowsShowing then counts as not
    // showing the control.
    if (!root) return nullptr;
    // Only mapped widgets count, so a control that stays in the tree but is not drawn out of
    // editing mode is not found.
    return findWidget(root, [&](GtkWidget* w) { return gtk_widget_get_mapped(w) && name == gtk_widget_get_name(w); });
}

// The stored tours list, with three tours, in the window.
class StoredToursEditingTest : public ::testing::Test {
protected:
    // A tablet, to match the "Main-ipad" storyboard that SetUp instantiates.
    StoredToursEditingTest() : app(desktop::DeviceChoice::tablet()) {}

    void SetUp() override {
        app.env->shared<AppDelegate>().didFinishLaunching();
        auto& db = app.env->shared<TourStore>().database;
        // The assertion right after addTour needs its callback to have run by the time addTour
        // returns; a callback that runs later leaves `added` false and fails SetUp.
        for (const char* id : {"30", "20", "10"}) {
            bool added = false;
            db.addTour(id, storedTour(id), [&](bool success) { added = success; });
            ASSERT_TRUE(added);
        }
        nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        app.open(showInWindow(nav));
        screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<CatalogController>("CatalogController");
        ASSERT_TRUE(screen);
        // Set before the push so the screen lists the stored tours; the size check after settle
        // requires all three.
        screen->isFavorites = true;
        nav->pushViewController(screen, false);
        app.settle();
        ASSERT_EQ(screen->catalogue.size(), 3u);
    }

    // Rows are in section 0; this gives null when the table has no cell for that index.
    GtkWidget* row(int index) {
        auto cell = screen->tableView->cellForRowAt({0, index});
        return cell ? app.widgetOf(*cell) : nullptr;
    }
    int rowsShowing(const std::string& control) {
        int count = 0;
        // The count runs over the catalogue's current size, so after a delete it covers only the
        // rows that remain.
        for (int i = 0; i < int(screen->catalogue.size()); ++i) count += shownNamed(row(i), control) ? 1 : 0;
        return count;
    }
    // The bar button that turns editing mode on and off.
    GtkWidget* editButton() { return buttonLabelled(app.widgetOf(nav->view()), screen->navigationItem().rightBarButtonItem()->title()); }

    DesktopFixture app;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<CatalogController> screen;
};

// With the keyboard, as with the pointer, deleting takes two steps: Return on a row in editing mode
// reveals its Delete button, and only a second Return deletes the tour.
TEST_F(StoredToursEditingTest, ReturnOnARowRevealsDeleteAndOnlyASecondReturnDeletes) {
    ASSERT_TRUE(clickWidget(editButton()));
    ASSERT_TRUE(app.waitFor([&] { return screen->tableView->isEditing() && rowsShowing("tq-delete-control") == 3; }));
    GtkWidget* window = GTK_WIDGET(app.desktop->gtkWindow());
    // Focus goes to the middle row directly, and one turn lets the focus change land before Return
    // is pressed.
    gtk_widget_grab_focus(row(1));
    app.turn();
    ASSERT_TRUE(pressKeys(window, {"Return"}));
    ASSERT_TRUE(app.waitFor([&] { return shownNamed(row(1), "tq-delete-confirmation") != nullptr; }))
        << "Return did not reveal Delete";
    // Still three tours after one Return: the first key must only reveal Delete.
    EXPECT_EQ(screen->catalogue.size(), 3u) << "one Return deleted the tour";
    ASSERT_TRUE(pressKeys(window, {"Return"}));
    EXPECT_TRUE(app.waitFor([&] { return screen->catalogue.size() == 2u; })) << "the second Return did not delete";
}

// In editing mode every stored tour shows a round delete control; clicking it reveals that row's
// Delete button, which deletes the tour; a click elsewhere on the row hides the button and deletes
// nothing; leaving editing mode hides the controls.
TEST_F(StoredToursEditingTest, TheDeleteControlRevealsDeleteWhichDeletesTheTour) {
    // Before the edit button is clicked, no row may draw the round control.
    EXPECT_EQ(rowsShowing("tq-delete-control"), 0) << "controls shown out of editing mode";
    ASSERT_TRUE(editButton());
    ASSERT_TRUE(clickWidget(editButton()));
    ASSERT_TRUE(app.waitFor([&] { return screen->tableView->isEditing() && rowsShowing("tq-delete-control") == 3; }))
        << "editing mode did not show a delete control on every row";
    EXPECT_EQ(rowsShowing("tq-delete-confirmation"), 0);

    // The middle row, so the row that takes its place after a delete can be checked too.
    ASSERT_TRUE(clickWidget(shownNamed(row(1), "tq-delete-control")));
    ASSERT_TRUE(app.waitFor([&] { return shownNamed(row(1), "tq-delete-confirmation") != nullptr; }))
        << "the delete control did not reveal Delete";
    EXPECT_EQ(rowsShowing("tq-delete-confirmation"), 1);
    EXPECT_EQ(screen->catalogue.size(), 3u) << "the delete control alone deleted";
    app.turn();
    app.screenshot("stored-tours-editing");

    // A click on the row's middle takes back the Delete button.
    ASSERT_TRUE(clickWidget(row(1)));
    // A click on the row itself, not on either control, must withdraw the revealed Delete.
    ASSERT_TRUE(app.waitFor([&] { return rowsShowing("tq-delete-confirmation") == 0; }))
        << "a click on the row did not hide Delete";
    EXPECT_EQ(screen->catalogue.size(), 3u) << "a click on the row deleted";

    // The id is kept before deleting, because index 1 is taken by the next tour afterwards; the
    // check below goes by id, not by position.
    const std::string doomed = screen->catalogue[1]->circuit_id.value();
    ASSERT_TRUE(clickWidget(shownNamed(row(1), "tq-delete-control")));
    ASSERT_TRUE(app.waitFor([&] { return shownNamed(row(1), "tq-delete-confirmation") != nullptr; }));
    ASSERT_TRUE(clickWidget(shownNamed(row(1), "tq-delete-confirmation")));
    ASSERT_TRUE(app.waitFor([&] { return screen->catalogue.size() == 2u; })) << "Delete did not delete the tour";
    app.settle();
    for (const auto& tour : screen->catalogue) EXPECT_NE(tour->circuit_id.value(), doomed);
    EXPECT_EQ(rowsShowing("tq-delete-control"), 2);
    // The tour that moves into index 1 must not take over the revealed state of the one deleted.
    EXPECT_EQ(rowsShowing("tq-delete-confirmation"), 0) << "Delete still shown on the row that took its place";

    ASSERT_TRUE(clickWidget(editButton()));
    ASSERT_TRUE(app.waitFor([&] { return !screen->tableView->isEditing() && rowsShowing("tq-delete-control") == 0; }))
        << "leaving editing mode left the controls";
    // Every difference the mirror reports after these edits is added as a failure.
    for (const auto& d : app.mirror().differences()) ADD_FAILURE() << d;
}

// The platform's own words, the row's revealed Delete and the share sheet's, speak the interface
// language, beside the screen's own words in it.
TEST_F(StoredToursEditingTest, ThePlatformsOwnWordsSpeakTheInterfaceLanguage) {
    struct Case {
        LanguageIndex language;
        const char* remove;
        std::vector<std::string> sheet;
    };
    // For each language, Delete is revealed on row 0 and its label compared, then withdrawn with a
    // click on the row, so no tour is deleted; the size check at the end holds this.
    const Case cases[] = {
        {kFrench, "Supprimer", {"Partager", "Copier le lien", "Annuler"}},
        {kSpanish, "Eliminar", {"Compartir", "Copiar enlace", "Cancelar"}},
        {kEnglish, "Delete", {"Share", "Copy link", "Cancel"}},
    };
    ASSERT_TRUE(clickWidget(editButton()));
    ASSERT_TRUE(app.waitFor([&] { return rowsShowing("tq-delete-control") == 3; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(languageCode(c.language));
        // The language is switched before Delete is revealed, so the label is drawn in that
        // language.
        useLanguage(app.env->shared<AppDelegate>(), c.language);
        ASSERT_TRUE(clickWidget(shownNamed(row(0), "tq-delete-control")));
        ASSERT_TRUE(app.waitFor([&] { return shownNamed(row(0), "tq-delete-confirmation") != nullptr; }));
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(shownNamed(row(0), "tq-delete-confirmation"))), c.remove);
        ASSERT_TRUE(clickWidget(row(0)));
        ASSERT_TRUE(app.waitFor([&] { return rowsShowing("tq-delete-confirmation") == 0; }));

        // A share sheet holding a single link, presented without animation; its words are looked
        // for among the labels of the dialog the presenters draw.
        auto sheet = std::make_shared<ActivityViewController>(std::vector<ActivityItem>{std::string("https://example.org/t/10")});
        screen->present(sheet, false);
        app.turn();
        GtkWidget* dialog = app.desktop->presenters().dialog();
        ASSERT_TRUE(dialog) << "the share sheet is not drawn";
        for (const auto& word : c.sheet) {
            EXPECT_TRUE(findWidget(dialog, [&](GtkWidget* w) {
                const char* text = GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : nullptr;
                return text && word == text;
            })) << "the share sheet has no \"" << word << "\"";
        }
        // Only the French sheet is written as a screenshot.
        if (c.language == kFrench) writeScreenshot(gtk_window_get_child(app.desktop->gtkWindow()), "share-sheet-fr");
        // Cancelled, with a turn, so the dialog is gone before the next case presents its own.
        sheet->cancel();
        app.turn();
    }
    EXPECT_EQ(screen->catalogue.size(), 3u);
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
