/*
 * Shows a list of a point's contents and sends the chosen one back to the content screen that
 * opened it. loadView builds a column with a header row (title label and close button) above a
 * table of ContentListCell rows. viewDidLoad sets the texts, makes the controller the table's data
 * source and delegate, and reloads. From then on the table reads row counts and cells from
 * contentList. Picking row i asks the weakly held contentController to show index i + 1 and then
 * dismisses the list, while the close button only dismisses it. contentList is read on that
 * reload, so it must be filled before viewDidLoad, or the table needs another reload.
 */
#include "screens/tour/ContentSelectController.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/Storyboard.h"
#include "screens/tour/ContentController.h"

namespace tq {
namespace {

// The same identifier registers the cell factory, names each cell and is used to dequeue cells, so
// all three must match or dequeuing finds no factory.
constexpr const char* kCellIdentifier = "contentCell";
constexpr double kHeaderHeight = 50;

}  // namespace

std::string contentKindWord(const std::optional<ContentType>& type) {
    // A content with no type reads as "txt", so a title "History" with no type shows "History
    // (txt)".
    return type ? std::string(contentTypeName(*type)) : std::string("txt");
}

// ---- Cell

ContentListCell::ContentListCell() : TableViewCell(TableViewCellStyle::defaultStyle, kCellIdentifier) {
    lblTitle = std::make_shared<Label>(Rect(15, 0, 300, 44));
    lblTitle->setIdentifier("lblTitle");
    // The popover is narrow: a long title goes on to a second line rather than lose its end.
    lblTitle->setNumberOfLines(2);
    contentView().addSubview(lblTitle);
}

// The content is kept so that content() can return it later.
void ContentListCell::setContent(PoiContentRef content) {
    content_ = std::move(content);
    // A reused cell given no content shows an empty title rather than the last row's text.
    if (!content_) {
        lblTitle->setText("");
        return;
    }
    // A content with neither title nor type still shows " (txt)".
    lblTitle->setText(content_->title.value_or("") + " (" + contentKindWord(content_->content_type) + ")");
}

// ---- Screen

ContentSelectController::ContentSelectController() : app(AppDelegate::shared()) {}

void ContentSelectController::loadView() {
    // The root view takes the size the presentation gives it. The header splits that width, so a
    // width of 320 gives a 240-point label and an 80-point button at x 240.
    auto size = presentedContentSize();
    const double width = size.width;
    auto root = std::make_shared<View>(Rect(0, 0, width, size.height));
    // The title and the close button side by side above the list, which takes the rest.
    root->setArrangement(Arrangement::column());
    setView(root);
    lblTitle = std::make_shared<Label>(Rect(0, 0, width - 80, kHeaderHeight));
    lblTitle->setIdentifier("lblTitle");
    btnClose = std::make_shared<Button>(Rect(width - 80, 0, 80, kHeaderHeight));
    btnClose->setIdentifier("btnClose");
    addHeaderRow(*root, lblTitle, btnClose, kHeaderHeight, 80);
    // The table starts below the header and takes the remaining height.
    tableView = std::make_shared<TableView>(Rect(0, kHeaderHeight, width, size.height - kHeaderHeight));
    tableView->setIdentifier("tableView");
    root->addSubview(tableView);
    tableView->registerCell(kCellIdentifier, [] { return std::make_shared<ContentListCell>(); });

    // The close action holds the controller weakly, so the button does not keep alive the screen
    // that owns it. shared_from_this requires that a shared_ptr already holds the controller.
    std::weak_ptr<ContentSelectController> weak =
        std::static_pointer_cast<ContentSelectController>(shared_from_this());
    btnClose->addAction(ControlEvent::touchUpInside, [weak] {
        if (auto self = weak.lock()) self->dismissView();
    });
}

// Shown over the whole screen on a phone, the list turns with it: its rows are laid out at the
// table's own frame, which takes the place the layout now gives it.
void ContentSelectController::viewDidResize() {
    if (isViewLoaded() && tableView) fitToLayout(view(), *tableView);
}

void ContentSelectController::viewDidLoad() {
    ViewController::viewDidLoad();
    btnClose->setTitle(app.text("Close"));
    lblTitle->setText(app.text("ContentPOI"));
    auto self = std::static_pointer_cast<ContentSelectController>(shared_from_this());
    // The aliasing shared_ptr constructor shares ownership with the controller while pointing at
    // its data-source base. The delegate on the next line is passed the same way.
    tableView->setDataSource(std::shared_ptr<TableViewDataSource>(self, self.get()));
    tableView->setDelegate(std::shared_ptr<TableViewDelegate>(self, self.get()));
    tableView->reloadData();
}

int ContentSelectController::numberOfRowsInSection(TableView&, int) { return static_cast<int>(contentList.size()); }

std::shared_ptr<TableViewCell> ContentSelectController::cellForRowAt(TableView& table, IndexPath indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
    if (auto row = std::dynamic_pointer_cast<ContentListCell>(cell)) {
        // at() throws when the row is beyond contentList, for example if the list shrank without a
        // reload.
        row->setContent(contentList.at(static_cast<std::size_t>(indexPath.row)));
    }
    return cell;
}

void ContentSelectController::didSelectRowAt(TableView&, IndexPath indexPath) {
    // If the opening screen is gone, the pick only closes the list. Otherwise list row 0 becomes
    // index 1 on that screen, row 1 becomes index 2, and so on.
    if (auto screen = contentController.lock()) {
        screen->currentIndex = indexPath.row + 1;
        screen->showContentAtIndex(indexPath.row + 1);
    }
    dismiss(true);
}

void ContentSelectController::dismissView() { dismiss(true); }

void ContentSelectController::registerIn(StoryboardRegistry& registry) {
    // Both storyboards get the same factory, so the screen is built the same way on either.
    for (const char* name : {"Main", "Main-ipad"}) {
        registry.storyboard(name).registerScreen("ContentSelectController",
                                                 [] { return std::make_shared<ContentSelectController>(); });
    }
}

}  // namespace tq
