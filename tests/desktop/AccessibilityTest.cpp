#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "AccessibleNames.h"
#include "PointerClicks.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "desktop/ViewWidget.h"
#include "desktop/input/Accessibility.h"
#include "desktop/presenters/Presenters.h"
#include "desktop/renderers/Renderers.h"
#include "platform/media/PanoramaView.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageScrollView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StarRatingView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/web/WebView.h"
#include "screens/browse/SearchController.h"
#include "screens/maps/PoiSelectController.h"
#include "screens/tour/ContentController.h"
#include "screens/tour/ContentSelectController.h"
#include "screens/tour/TourDetailController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

class Places : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return int(names.size()); }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath at) override {
        auto cell = table.dequeueReusableCell("place", at);
        cell->textLabel().setText(names[std::size_t(at.row)]);
        cell->setAccessoryType(at.row == 1 ? CellAccessoryType::checkmark : CellAccessoryType::none);
        return cell;
    }
    std::vector<std::string> names = {"Lyon", "Annecy", "Barcelona"};
};

template <class T>
std::shared_ptr<T> at(View& holder, std::shared_ptr<T> view, Rect frame) {
    view->setFrame(frame);
    holder.addSubview(view);
    return view;
}

// The tabs a segmented control draws, in order.
std::vector<GtkWidget*> tabsOf(GtkWidget* control) {
    std::vector<GtkWidget*> tabs;
    findWidget(control, [&](GtkWidget* w) {
        if (GTK_IS_TOGGLE_BUTTON(w)) tabs.push_back(w);
        return false;
    });
    return tabs;
}

std::shared_ptr<Label> label(const std::string& text) {
    auto l = std::make_shared<Label>();
    l->setText(text);
    return l;
}

// A row of its own: `first` then `second`, side by side.
std::shared_ptr<View> row(View& holder, Rect frame, std::shared_ptr<View> first, std::shared_ptr<View> second) {
    auto r = at(holder, std::make_shared<View>(), frame);
    r->setArrangement(Arrangement::fixed());
    at(*r, std::move(first), Rect(0, 0, frame.width() / 2, frame.height()));
    at(*r, std::move(second), Rect(frame.width() / 2, 0, frame.width() / 2, frame.height()));
    return r;
}

// A screen with a control of each kind, each named from what its view already knows.
struct EveryKind {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<Places> places = std::make_shared<Places>();
    std::shared_ptr<Button> titled, picture, labelled, captioned, overField;
    std::shared_ptr<Switch> exact = std::make_shared<Switch>();
    std::shared_ptr<Slider> mark = std::make_shared<Slider>();
    std::shared_ptr<TextField> keyword, city, country;
    std::shared_ptr<SegmentedControl> orders =
        std::make_shared<SegmentedControl>(std::vector<std::string>{"Featured", "Latest"});
    std::shared_ptr<StarRatingView> stars = std::make_shared<StarRatingView>();
    std::shared_ptr<WebView> page = std::make_shared<WebView>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>();
    std::shared_ptr<PanoramaView> panorama = std::make_shared<PanoramaView>();
    std::shared_ptr<ImageScrollView> zoomed = std::make_shared<ImageScrollView>();

    EveryKind() {
        auto& root = screen->view();
        root.setArrangement(Arrangement::fixed());
        root.setBackgroundColor(Color::white());
        titled = at(root, std::make_shared<Button>(), Rect(20, 20, 120, 44));
        titled->setTitle("Send");
        picture = at(root, std::make_shared<Button>(), Rect(160, 20, 44, 44));
        picture->setImage(Image::named("close"));
        labelled = at(root, std::make_shared<Button>(), Rect(220, 20, 120, 44));
        labelled->setImage(Image::named("catalog-en"));
        labelled->setAccessibilityLabel("Catalogue");
        // A picture with its words under it, in a column of their own.
        captioned = std::make_shared<Button>();
        captioned->setImage(Image::named("stepNext"));
        auto column = at(root, std::make_shared<View>(), Rect(360, 20, 120, 80));
        column->setArrangement(Arrangement::fixed());
        at(*column, captioned, Rect(0, 0, 120, 50));
        at(*column, label("Back to the map"), Rect(0, 50, 120, 30));
        row(root, Rect(20, 110, 300, 40), label("Exact match"), exact);
        row(root, Rect(20, 160, 300, 40), label("Your rating"), mark);
        mark->setMinimumValue(0);
        mark->setMaximumValue(5);
        keyword = at(root, std::make_shared<TextField>(), Rect(20, 210, 300, 34));
        keyword->setPlaceholder("Keyword");
        city = std::make_shared<TextField>();
        row(root, Rect(20, 250, 300, 34), label("City"), city);
        // A clear button over a field that takes no touch: the button reads what it covers.
        country = at(root, std::make_shared<TextField>(), Rect(20, 290, 300, 34));
        country->setPlaceholder("Choose a country");
        country->setUserInteractionEnabled(false);
        overField = at(root, std::make_shared<Button>(), Rect(20, 290, 300, 34));
        orders->setSelectedSegmentIndex(1);
        at(root, orders, Rect(20, 340, 300, 34));
        stars->setRating(4.5);
        stars->setFillMode(StarFillMode::half);
        at(root, stars, Rect(20, 380, 100, 20));
        page->setAccessibilityLabel("Map");
        at(root, page, Rect(360, 110, 300, 200));
        table->setRowHeight(44);
        table->setDataSource(places);
        table->setDelegate(places);
        at(root, table, Rect(360, 320, 300, 150));
        table->reloadData();
        at(root, panorama, Rect(20, 480, 200, 100));
        zoomed->setImage(Image::named("mapHand"));
        zoomed->setAccessibilityLabel("Old Town");
        at(root, zoomed, Rect(240, 480, 200, 100));
    }
};

class AccessibilityTest : public ::testing::Test {
protected:
    AccessibilityTest() : app(desktop::DeviceChoice::tablet()) {}

    void open(std::shared_ptr<ViewController> root) {
        app.open(showInWindow(std::move(root)));
        app.turn();
    }
    // The control a screen reader meets for a view (a button's GTK button, a slider's scale...).
    GtkWidget* control(const View& view) { return accessibleOf(app.widgetOf(view)); }
    GtkWidget* segment(int index) {
        const auto tabs = tabsOf(app.widgetOf(*kinds.orders));
        return index < int(tabs.size()) ? tabs[std::size_t(index)] : nullptr;
    }
    GtkWidget* rowWidget(int index) {
        auto cell = kinds.table->cellForRowAt({0, index});
        return cell ? app.widgetOf(*cell) : nullptr;
    }
    GtkWidget* zoomedPicture() {
        return findWidget(app.widgetOf(*kinds.zoomed), [](GtkWidget* w) { return GTK_IS_PICTURE(w); });
    }
    static bool state(GtkWidget* widget, GtkAccessibleState which, bool value) {
        char* differs = gtk_test_accessible_check_state(GTK_ACCESSIBLE(widget), which, value);
        g_free(differs);
        return differs == nullptr;
    }

    DesktopFixture app;
    EveryKind kinds;
};

// Each kind of control is read with its role and the name its view gives it, in the interface
// language, and its state as the screen shows it.
TEST_F(AccessibilityTest, EveryKindOfControlIsReadByRoleNameAndState) {
    struct Case {
        const char* language;
        std::string close, stars, panorama;
    };
    for (const Case& language : {Case{"en", "Close", "4.5 of 5", "360° view"}, Case{"fr", "Fermer", "4,5 sur 5", "Vue à 360°"}}) {
        SCOPED_TRACE(language.language);
        UiApplication::shared().setLocalization(language.language);
        kinds = EveryKind();
        open(kinds.screen);
        struct Expected {
            const char* what;
            GtkWidget* widget;
            GtkAccessibleRole role;
            std::string name;
        };
        const Expected expected[] = {
            {"a titled button", control(*kinds.titled), GTK_ACCESSIBLE_ROLE_BUTTON, "Send"},
            {"a button of a picture", control(*kinds.picture), GTK_ACCESSIBLE_ROLE_BUTTON, language.close},
            {"a button the screen labels", control(*kinds.labelled), GTK_ACCESSIBLE_ROLE_BUTTON, "Catalogue"},
            {"a button over its caption", control(*kinds.captioned), GTK_ACCESSIBLE_ROLE_BUTTON, "Back to the map"},
            {"a clear button over a field", control(*kinds.overField), GTK_ACCESSIBLE_ROLE_BUTTON, "Choose a country"},
            {"a switch beside its label", control(*kinds.exact), GTK_ACCESSIBLE_ROLE_SWITCH, "Exact match"},
            {"a slider beside its label", control(*kinds.mark), GTK_ACCESSIBLE_ROLE_SLIDER, "Your rating"},
            {"a field with a placeholder", control(*kinds.keyword), GTK_ACCESSIBLE_ROLE_TEXT_BOX, "Keyword"},
            {"a field beside its label", control(*kinds.city), GTK_ACCESSIBLE_ROLE_TEXT_BOX, "City"},
            {"a segment", segment(0), GTK_ACCESSIBLE_ROLE_TAB, "Featured"},
            {"the chosen segment", segment(1), GTK_ACCESSIBLE_ROLE_TAB, "Latest"},
            {"a star rating", app.widgetOf(*kinds.stars), GTK_ACCESSIBLE_ROLE_IMG, language.stars},
            {"a page", app.widgetOf(*kinds.page), GTK_ACCESSIBLE_ROLE_DOCUMENT, "Map"},
            {"a row", rowWidget(0), GTK_ACCESSIBLE_ROLE_LIST_ITEM, "Lyon"},
            {"a panorama", app.widgetOf(*kinds.panorama), GTK_ACCESSIBLE_ROLE_IMG, language.panorama},
            {"a picture a person zooms", zoomedPicture(), GTK_ACCESSIBLE_ROLE_IMG, "Old Town"},
        };
        for (const auto& e : expected) {
            SCOPED_TRACE(e.what);
            ASSERT_TRUE(e.widget);
            EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(e.widget), e.role))
                << roleName(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(e.widget)));
            EXPECT_EQ(accessibleName(e.widget), e.name);
            EXPECT_TRUE(inAccessibleTree(e.widget));
        }
        EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(app.widgetOf(*kinds.table)), GTK_ACCESSIBLE_ROLE_LIST));
        EXPECT_TRUE(state(segment(1), GTK_ACCESSIBLE_STATE_SELECTED, true));
        EXPECT_TRUE(state(segment(0), GTK_ACCESSIBLE_STATE_SELECTED, false));
        EXPECT_TRUE(state(control(*kinds.exact), GTK_ACCESSIBLE_STATE_CHECKED, false));
        EXPECT_TRUE(state(rowWidget(1), GTK_ACCESSIBLE_STATE_CHECKED, true)) << "a row with a checkmark";
        // The field a button lies over is not read: a click never reaches it.
        EXPECT_FALSE(inAccessibleTree(control(*kinds.country)));
        // What a view draws its stars or its panorama on is read through the view alone.
        EXPECT_FALSE(inAccessibleTree(desktop::viewWidgetState(app.widgetOf(*kinds.stars)).content));
        EXPECT_FALSE(inAccessibleTree(desktop::viewWidgetState(app.widgetOf(*kinds.panorama)).content));
        app.close();
    }
    UiApplication::shared().setLocalization("en");
}

// States and values follow the views: the switch turned on, a segment chosen, a row selected,
// the slider moved (as the audio's position moves it), the rating changed, a row's text changed.
TEST_F(AccessibilityTest, StatesAndValuesFollowTheScreen) {
    open(kinds.screen);
    kinds.exact->setOn(true);
    kinds.orders->setSelectedSegmentIndex(0);
    kinds.places->names[0] = "Lyon, Old Town";
    kinds.table->reloadData();
    kinds.table->selectRow({0, 2});
    kinds.mark->setValue(3.5);
    kinds.stars->setRating(2);
    app.settle();
    EXPECT_TRUE(state(control(*kinds.exact), GTK_ACCESSIBLE_STATE_CHECKED, true));
    EXPECT_TRUE(state(segment(0), GTK_ACCESSIBLE_STATE_SELECTED, true));
    EXPECT_TRUE(state(segment(1), GTK_ACCESSIBLE_STATE_SELECTED, false));
    EXPECT_TRUE(state(rowWidget(2), GTK_ACCESSIBLE_STATE_SELECTED, true));
    char* value = gtk_test_accessible_check_property(GTK_ACCESSIBLE(control(*kinds.mark)), GTK_ACCESSIBLE_PROPERTY_VALUE_NOW, 3.5);
    EXPECT_EQ(value, nullptr) << "the slider reads " << value;
    g_free(value);
    EXPECT_EQ(accessibleName(app.widgetOf(*kinds.stars)), "2 of 5");
    EXPECT_EQ(accessibleName(rowWidget(0)), "Lyon, Old Town");
    // A caption changed alone renames its button.
    auto caption = std::dynamic_pointer_cast<Label>(kinds.captioned->superview()->subviews().back());
    caption->setText("Previous point");
    app.settle();
    EXPECT_EQ(accessibleName(control(*kinds.captioned)), "Previous point");
}

// An alert is read as an alert dialog named by its title and described by its message; the
// screen under it leaves the tree while it shows and comes back once it is closed.
TEST_F(AccessibilityTest, AnAlertIsADialogThatHidesTheScreenUnderIt) {
    open(kinds.screen);
    auto alert = std::make_shared<AlertController>("Download", "The tour is stored.");
    alert->addAction({"OK", AlertActionStyle::defaultStyle, {}});
    kinds.screen->present(alert, false);
    app.settle();
    GtkWidget* backdrop = app.desktop->presenters().dialog();
    ASSERT_TRUE(backdrop);
    GtkWidget* card = gtk_widget_get_first_child(backdrop);
    ASSERT_TRUE(card);
    EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(card), GTK_ACCESSIBLE_ROLE_ALERT_DIALOG));
    GtkWidget* title = nullptr;
    GtkWidget* message = nullptr;
    findWidget(card, [&](GtkWidget* w) {
        if (GTK_IS_LABEL(w) && std::string(gtk_label_get_text(GTK_LABEL(w))) == "Download") title = w;
        if (GTK_IS_LABEL(w) && std::string(gtk_label_get_text(GTK_LABEL(w))) == "The tour is stored.") message = w;
        return false;
    });
    ASSERT_TRUE(title && message);
    char* named = gtk_test_accessible_check_relation(GTK_ACCESSIBLE(card), GTK_ACCESSIBLE_RELATION_LABELLED_BY, title, nullptr);
    char* described = gtk_test_accessible_check_relation(GTK_ACCESSIBLE(card), GTK_ACCESSIBLE_RELATION_DESCRIBED_BY, message, nullptr);
    EXPECT_EQ(named, nullptr) << named;
    EXPECT_EQ(described, nullptr) << described;
    g_free(named);
    g_free(described);
    EXPECT_EQ(accessibleText(card, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION), "The tour is stored.");
    EXPECT_FALSE(inAccessibleTree(control(*kinds.titled))) << "the screen under the alert is read";
    EXPECT_TRUE(screenReaderFaults(*app.desktop).empty());

    ASSERT_TRUE(alert->tap("OK"));
    app.settle();
    EXPECT_FALSE(app.desktop->presenters().dialog());
    EXPECT_TRUE(inAccessibleTree(control(*kinds.titled))) << "the screen is not given back";
}

// A screen presented as a popover hides the screen it covers, and the bar button it opened from
// reads as expanded while it shows; closing it gives both back.
TEST_F(AccessibilityTest, APopoverHidesWhatItCoversAndItsButtonReadsExpanded) {
    auto nav = std::make_shared<NavigationController>(kinds.screen);
    auto list = std::make_shared<BarButtonItem>("List", [] {});
    kinds.screen->navigationItem().setRightBarButtonItem(list);
    open(nav);
    auto popover = std::make_shared<ViewController>();
    popover->view().setBackgroundColor(Color::white());
    popover->setPreferredContentSize({320, 300});
    popover->setModalPresentationStyle(ModalPresentationStyle::popover);
    popover->popoverPresentationController()->setBarButtonItem(list);
    kinds.screen->present(popover, false);
    app.settle();
    GtkWidget* button = findWidget(app.desktop->screen(), [&](GtkWidget* w) {
        return g_object_get_data(G_OBJECT(w), desktop::kBarItemKey) == list.get() && gtk_widget_get_mapped(w);
    });
    ASSERT_TRUE(button);
    EXPECT_TRUE(state(button, GTK_ACCESSIBLE_STATE_EXPANDED, true));
    EXPECT_FALSE(inAccessibleTree(control(*kinds.titled))) << "the screen under the popover is read";
    EXPECT_TRUE(inAccessibleTree(app.widgetOf(popover->view())));

    popover->dismiss(false);
    app.settle();
    EXPECT_TRUE(state(button, GTK_ACCESSIBLE_STATE_EXPANDED, false));
    EXPECT_TRUE(inAccessibleTree(control(*kinds.titled))) << "the screen is not given back";
}

// A panel laid over the controls of its screen takes them out of the tree; gone, it gives them
// back. A control partly under it, whose middle stays in reach, stays.
TEST_F(AccessibilityTest, APanelOnTopHidesWhatItCovers) {
    open(kinds.screen);
    auto panel = at(kinds.screen->view(), std::make_shared<View>(), Rect(0, 0, 700, 150));
    panel->setBackgroundColor(Color{0, 0, 0, 0.3});
    app.settle();
    EXPECT_FALSE(inAccessibleTree(control(*kinds.titled)));
    EXPECT_FALSE(inAccessibleTree(control(*kinds.exact)));
    EXPECT_TRUE(inAccessibleTree(control(*kinds.keyword)));
    EXPECT_TRUE(screenReaderFaults(*app.desktop).empty());
    panel->setHidden(true);
    app.settle();
    EXPECT_TRUE(inAccessibleTree(control(*kinds.titled)));
    EXPECT_TRUE(inAccessibleTree(control(*kinds.exact)));
}

// The back button reads the screen it goes back to, without the arrow it draws, and only once:
// the shortened drawings of its title are not read beside it.
TEST_F(AccessibilityTest, TheBackButtonReadsItsTitleOnce) {
    kinds.screen->navigationItem().setTitle("Catalogue");
    auto nav = std::make_shared<NavigationController>(kinds.screen);
    open(nav);
    nav->pushViewController(std::make_shared<ViewController>(), false);
    app.settle();
    GtkWidget* back = findWidget(app.desktop->screen(), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && std::string(gtk_widget_get_name(w)) == "back" && gtk_widget_get_mapped(w);
    });
    ASSERT_TRUE(back);
    EXPECT_EQ(accessibleName(back), "Catalogue");
    std::vector<std::string> read;
    findWidget(back, [&](GtkWidget* w) {
        if (GTK_IS_LABEL(w) && inAccessibleTree(w)) read.push_back(gtk_label_get_text(GTK_LABEL(w)));
        return false;
    });
    EXPECT_TRUE(read.empty()) << "read inside the back button: " << ::testing::PrintToString(read);
}

// The progress overlay is read as busy, and by its text when it has one; its spinner is not read
// (alone, it would be read by its class).
TEST_F(AccessibilityTest, TheProgressOverlayIsReadAsBusyByItsText) {
    open(kinds.screen);
    auto& overlay = ProgressOverlay::shared();
    for (const std::string text : {"", "Updating…"}) {
        SCOPED_TRACE(text);
        text.empty() ? overlay.show() : overlay.show(text);
        ASSERT_TRUE(app.waitFor([&] { return findWidget(gtk_window_get_child(app.desktop->gtkWindow()), [](GtkWidget* w) {
            return gtk_widget_has_css_class(w, "tq-progress") && gtk_widget_get_mapped(w);
        }); }));
        app.settle();
        GtkWidget* progress = findWidget(gtk_window_get_child(app.desktop->gtkWindow()), [](GtkWidget* w) {
            return gtk_widget_has_css_class(w, "tq-progress") && gtk_widget_get_mapped(w);
        });
        EXPECT_TRUE(state(progress, GTK_ACCESSIBLE_STATE_BUSY, true));
        std::vector<std::string> read;
        findWidget(progress, [&](GtkWidget* w) {
            if (w != progress && inAccessibleTree(w)) read.push_back(GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : G_OBJECT_TYPE_NAME(w));
            return false;
        });
        EXPECT_EQ(read, text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text});
        overlay.dismiss();
        ASSERT_TRUE(app.waitFor([&] { return !findWidget(gtk_window_get_child(app.desktop->gtkWindow()), [](GtkWidget* w) {
            return gtk_widget_has_css_class(w, "tq-progress");
        }); }));
    }
}

// A screen's title is read as it is said: a count ("2/3", the content screen's place among its
// point's contents) as "2 of 3" in the interface language, not as a fraction; other titles as shown.
TEST_F(AccessibilityTest, AScreensTitleIsReadAsItIsSaid) {
    struct Case {
        const char* language;
        std::string title, read;
    };
    const Case cases[] = {{"en", "2/3", "2 of 3"}, {"fr", "12/14", "12 sur 14"}, {"en", "Old Town", "Old Town"},
                          {"en", "Lyon/Vienne", "Lyon/Vienne"}, {"en", "2/", "2/"}};
    auto nav = std::make_shared<NavigationController>(kinds.screen);
    open(nav);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        UiApplication::shared().setLocalization(c.language);
        kinds.screen->setTitle(c.title);
        app.settle();
        GtkWidget* title = findWidget(app.desktop->screen(), [](GtkWidget* w) {
            return gtk_widget_has_css_class(w, "tq-navigation-title") && gtk_widget_get_mapped(w);
        });
        ASSERT_TRUE(title);
        EXPECT_EQ(accessibleName(title), c.read);
        EXPECT_TRUE(inAccessibleTree(title));
    }
    UiApplication::shared().setLocalization("en");
}

// A picture of words the screen names (a hint drawn as a picture) is read as a picture by those
// words; a picture that only decorates is not read, nor is a video's picture, nor one whose image
// comes after the screen is drawn (GTK tells a widget shown again as read again).
TEST_F(AccessibilityTest, APictureIsReadOnlyWhereTheScreenNamesIt) {
    auto hint = at(kinds.screen->view(), std::make_shared<ImageView>(), Rect(20, 420, 200, 100));
    hint->setImage(Image::named("mapHand-en"));
    auto decoration = at(kinds.screen->view(), std::make_shared<ImageView>(), Rect(240, 420, 100, 100));
    decoration->setImage(Image::named("mapHand"));
    auto late = at(kinds.screen->view(), std::make_shared<ImageView>(), Rect(360, 420, 100, 100));
    auto video = at(kinds.screen->view(), std::make_shared<VideoPlayerLayer>(), Rect(480, 420, 160, 100));
    open(kinds.screen);
    hint->setAccessibilityLabel("Tap a pin to choose a point.");
    late->setImage(Image::named("mapHand"));
    app.settle();
    auto picture = [&](const View& view) { return desktop::viewWidgetState(app.widgetOf(view)).content; };
    ASSERT_TRUE(picture(*hint) && picture(*decoration) && picture(*late) && picture(*video));
    EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(picture(*hint)), GTK_ACCESSIBLE_ROLE_IMG));
    EXPECT_EQ(accessibleName(picture(*hint)), "Tap a pin to choose a point.");
    EXPECT_TRUE(inAccessibleTree(picture(*hint)));
    struct Unread {
        const char* what;
        const View& view;
    };
    for (const auto& [what, view] : {Unread{"a decoration", *decoration}, Unread{"a picture come late", *late},
                                     Unread{"a video's picture", *video}}) {
        EXPECT_TRUE(gtk_widget_get_visible(picture(view))) << what << " shows nothing: the case proves nothing";
        EXPECT_FALSE(inAccessibleTree(picture(view))) << what;
    }
}

// The search screen in French: its keyword tab, which draws a magnifying glass, reads as the search
// it opens, and each of its "Search" buttons reads as the search its section starts.
TEST(ScreenAccessibility, TheSearchScreenReadsEachSearchByWhatItSearches) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto& delegate = app.env->shared<AppDelegate>();
    delegate.didFinishLaunching();
    useLanguage(delegate, kFrench);
    auto screen = StoryboardRegistry::shared().named("Search-ipad")->instantiate<SearchController>("SearchController");
    ASSERT_TRUE(screen);
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    app.settle();
    const auto tabs = tabsOf(app.widgetOf(*screen->segmentTypeSearch));
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(accessibleName(tabs[2]), "Recherche par mot-clé");
    EXPECT_EQ(accessibleName(accessibleOf(app.widgetOf(*screen->btnSearchPlaces))), "Recherche par lieu");
    EXPECT_EQ(accessibleName(accessibleOf(app.widgetOf(*screen->btnSearchAround))), "Rechercher autour de moi");
    ASSERT_TRUE(screen->segmentTypeSearch->select(2));
    app.settle();
    EXPECT_EQ(accessibleName(accessibleOf(app.widgetOf(*screen->btnSearchkeywords))), "Recherche par mot-clé");
}

// A tour's presentation: its list of language versions reads as what it chooses, in the
// interface's language; the version shown is its selected tab.
TEST(ScreenAccessibility, ThePresentationsLanguageListReadsAsALanguageList) {
    for (const auto& [language, word] : {std::pair{kEnglish, "Language"}, std::pair{kFrench, "Langue"}}) {
        SCOPED_TRACE(word);
        DesktopFixture app(desktop::DeviceChoice::tablet());
        app.service.serveFixtureTours();
        app.launch();
        auto nav = app.navigation();
        ASSERT_TRUE(nav);
        auto& delegate = app.env->shared<AppDelegate>();
        useLanguage(delegate, language);
        delegate.tourId = "418";
        delegate.isMyTour = false;
        auto tour = StoryboardRegistry::shared().named("Main-ipad")->instantiate<TourDetailController>("TourDetailController");
        nav->pushViewController(tour, false);
        app.settle();
        ASSERT_GT(tour->segLanguageLand->numberOfSegments(), 1) << "the fixture tour has no other version";
        GtkWidget* list = desktop::viewWidgetState(app.widgetOf(*tour->segLanguageLand)).content;
        ASSERT_TRUE(list);
        EXPECT_EQ(accessibleName(list), word);
        const auto tabs = tabsOf(app.widgetOf(*tour->segLanguageLand));
        ASSERT_FALSE(tabs.empty());
        EXPECT_EQ(accessibleName(tabs[0]), tour->lblCurrentLangLand->text());
        EXPECT_TRUE(gtk_test_accessible_check_state(GTK_ACCESSIBLE(tabs[0]), GTK_ACCESSIBLE_STATE_SELECTED, TRUE) == nullptr);
    }
}

// The lists a content screen opens, as popovers on a tablet: each is read by the heading it is drawn
// under, the point list's rows as the map reads its pins ("Point 2, <name>", not "2- <name>"), and
// the popover's arrow not at all.
TEST(ScreenAccessibility, TheContentScreensListsAreReadByTheirHeadings) {
    struct Case {
        LanguageIndex language;
        const char* code;
        std::string contents, points, row;
    };
    for (const Case& c : {Case{kEnglish, "en", "Contents of this point", "Points of interest", "Point 2, Saint-Jean"},
                          Case{kFrench, "fr", "Contenus de ce point", "Points d’intérêt", "Point 2, Saint-Jean"}}) {
        SCOPED_TRACE(c.code);
        DesktopFixture app(desktop::DeviceChoice::tablet());
        auto& delegate = app.env->shared<AppDelegate>();
        delegate.didFinishLaunching();
        useLanguage(delegate, c.language);
        UiApplication::shared().setLocalization(c.code);
        auto board = StoryboardRegistry::shared().named("Main-ipad");
        auto screen = board->instantiate<ContentController>("ContentController");
        ASSERT_TRUE(screen);
        for (const char* title : {"Terrasse", "Histoire"}) {
            auto content = std::make_shared<PoiContent>();
            content->content_id = title;
            content->type = "txt";
            content->title = title;
            screen->contents.push_back(content);
        }
        app.open(showInWindow(std::make_shared<NavigationController>(screen)));
        app.env.advance(0.5);
        app.turn();
        auto arrowRead = [&] {
            GtkWidget* arrow = findWidget(gtk_window_get_child(app.desktop->gtkWindow()), [](GtkWidget* w) {
                return std::string(gtk_widget_get_name(w)) == "tq-popover-arrow" && gtk_widget_get_visible(w);
            });
            EXPECT_TRUE(arrow) << "the popover draws no arrow: the case proves nothing";
            return arrow && inAccessibleTree(arrow);
        };

        screen->rightBarButton->tap();
        app.settle();
        auto contents = std::dynamic_pointer_cast<ContentSelectController>(screen->presentedViewController());
        ASSERT_TRUE(contents);
        EXPECT_EQ(accessibleName(app.widgetOf(*contents->tableView)), c.contents);
        EXPECT_FALSE(arrowRead());
        contents->dismiss(false);
        app.settle();

        auto points = board->instantiate<PoiSelectController>("PoiSelectController");
        for (const char* name : {"Fourvière", "Saint-Jean"}) {
            auto point = std::make_shared<PointOfInterest>();
            point->poi_id = name;
            point->poi_name = name;
            points->pois.push_back(point);
        }
        points->setModalPresentationStyle(ModalPresentationStyle::popover);
        points->popoverPresentationController()->setBarButtonItem(screen->rightBarButton);
        screen->present(points, false);
        app.settle();
        EXPECT_EQ(accessibleName(app.widgetOf(*points->tableView)), c.points);
        auto row = points->tableView->cellForRowAt({0, 1});
        ASSERT_TRUE(row);
        EXPECT_EQ(accessibleName(app.widgetOf(*row)), c.row);
        EXPECT_FALSE(arrowRead());
        EXPECT_TRUE(screenReaderFaults(*app.desktop).empty());
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
