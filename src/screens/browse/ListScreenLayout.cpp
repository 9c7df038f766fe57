/*
 * Builds the parts that list screens share: a root view at the device's screen bounds that
 * arranges its children in a column, and a table filling a given root.
 */
#include "screens/browse/ListScreenLayout.h"

#include "platform/foundation/Environment.h"
#include "platform/ui/LayoutBuilder.h"

namespace tq {

std::shared_ptr<View> listScreenRoot() {
    auto size = Environment::current().device().screenBounds;
    auto root = std::make_shared<View>(Rect(0, 0, size.width, size.height));
    root->setArrangement(Arrangement::column());
    return root;
}

std::shared_ptr<TableView> addListTable(View& root) {
    return addView<TableView>(root, "tableview", Rect(0, 0, root.frame().width(), root.frame().height()));
}

}  // namespace tq
