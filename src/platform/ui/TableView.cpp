/*
 * Lays out a data source's sections and rows as one vertical list and keeps cells only for the
 * rows in sight. reloadData asks the data source for counts and the delegate for heights, and
 * stores each row's top and height in places_. tileRows then compares rowsInSight with shown_: it
 * returns departed cells to per-identifier pools and asks cellForRowAt for arriving rows, which
 * dequeueReusableCell serves from a pool or a registered factory. The counter tilings_ lets a
 * tiling notice that a reload or another tiling ran inside a data source or delegate callback, so
 * it can stop. Selection, swipe and delete act only on rows the caller names, mostly shown ones,
 * and go through the delegate and data source.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/foundation/DispatchScope.h"
#include "platform/ui/SystemTexts.h"

namespace tq {

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    // An empty factory is dropped, so any factory registered earlier for the identifier stays.
    if (factory) factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    auto& pool = pool_[reuseIdentifier];
    // The most recently recycled cell comes back deselected and prepared for reuse; awakeFromNib
    // runs only for newly made cells.
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->setSelected(false);
        cell->prepareForReuse();
        return cell;
    }
    std::shared_ptr<TableViewCell> cell;
    auto factory = factories_.find(reuseIdentifier);
    if (factory != factories_.end()) cell = factory->second();
    // Falls back to a default-style cell when there is no factory or the factory returns null.
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::defaultStyle, reuseIdentifier);
    // Forced onto new cells so recycle() later files each cell in the pool it was asked from,
    // whatever the factory set.
    cell->reuseIdentifier_ = reuseIdentifier;
    cell->awakeFromNib();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath) {
    return dequeueReusableCell(reuseIdentifier);
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    if (!cell) return;
    cell->removeFromSuperview();
    // The cell goes into the pool of its own reuse identifier, detached from the table.
    pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleShownCells() {
    auto leaving = std::move(shown_);
    // shown_ is left empty before any cell is recycled, and the clear puts the moved-from vector
    // in a known empty state.
    shown_.clear();
    for (auto& row : leaving) recycle(row.cell);
}

void TableView::reloadData() {
    ++reloadCount_;
    auto keep = weak_from_this().lock();  // the data source may drop the last reference meanwhile
    auto source = dataSource();
    auto del = delegate();
    // Old cells, places and selection all go before the source is checked, so a table with no data
    // source ends up empty.
    recycleShownCells();
    places_.clear();
    headerHeights_.clear();
    selected_.reset();
    if (!source) return;

    // Negative counts from the data source count as zero, here for sections and below for rows.
    int sections = std::max(0, source->numberOfSections(*this));
    // Rows start below the table header view, when one is set.
    double y = header_ ? header_->frame().height() : 0;
    std::vector<std::vector<RowPlace>> places(static_cast<std::size_t>(sections));
    std::vector<double> headers;
    for (int section = 0; section < sections; ++section) {
        int rows = std::max(0, source->numberOfRowsInSection(*this, section));
        double header = sectionHeaderHeight_;
        // A delegate returning no value keeps sectionHeaderHeight_. The header's height is added
        // to y before the section's rows.
        if (del) header = del->heightForHeaderInSection(*this, section).value_or(sectionHeaderHeight_);
        headers.push_back(header);
        y += header;
        auto& sectionPlaces = places[static_cast<std::size_t>(section)];
        sectionPlaces.reserve(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            double height = rowHeight_;
            if (del) height = del->heightForRowAt(*this, {section, row}).value_or(rowHeight_);
            // Negative heights become zero, so y never decreases. Example: no header view, headers
            // 20, rows 44, and two sections of two rows place rows at 20, 64, 128 and 172, for a
            // height of 216 plus the footer.
            height = std::max(0.0, height);
            sectionPlaces.push_back({y, height});
            y += height;
        }
    }
    // While the callbacks above run, places_ is empty, so numberOfRows and placeOf report no rows
    // until this point.
    places_ = std::move(places);
    headerHeights_ = std::move(headers);
    setContentSize({frame().width(), y + (footer_ ? footer_->frame().height() : 0)});
    // Fewer rows than before may leave the offset past the end: the last rows come into sight.
    if (contentOffset().y > maximumOffset()) {
        setContentOffset({contentOffset().x, maximumOffset()});  // tiles the rows
    } else {
        tileRows();
    }
}

const TableView::RowPlace* TableView::placeOf(IndexPath indexPath) const {
    if (!isValid(indexPath)) return nullptr;
    // Null for any path isValid rejects, which includes sections out of range, since numberOfRows
    // gives 0 for them.
    return &places_[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
}

std::vector<IndexPath> TableView::rowsInSight() const {
    std::vector<IndexPath> rows;
    const double top = contentOffset().y;
    const double bottom = top + frame().height();
    for (int section = 0; section < numberOfSections(); ++section) {
        const auto& sectionPlaces = places_[static_cast<std::size_t>(section)];
        // Rows lie in content order: skip those ending above the top, stop at the first below the bottom.
        auto first = std::partition_point(sectionPlaces.begin(), sectionPlaces.end(), [&](const RowPlace& place) {
            // partition_point needs rows in ascending y, which reloadData guarantees. A
            // zero-height row starting at or below the top stays in sight: with top 100, a row at
            // 100 of height 0 is kept, while a row at 56 of height 44 (ending at 100) is skipped.
            return place.y + place.height <= top && !(place.height <= 0 && place.y >= top);
        });
        // A row starting exactly at the bottom edge is left out. Paths come out section by section
        // and row by row.
        for (auto it = first; it != sectionPlaces.end() && it->y < bottom; ++it) {
            rows.push_back({section, static_cast<int>(it - sectionPlaces.begin())});
        }
    }
    return rows;
}

void TableView::tileRows() {
    auto source = dataSource();
    if (!source) return;
    auto keep = weak_from_this().lock();
    // A tiling started from inside a callback below bumps tilings_, and this one then sees tiling
    // != tilings_.
    const int tiling = ++tilings_;
    auto wanted = rowsInSight();

    // Rows that left the sight give their cells back first, so that arriving rows can reuse them.
    std::vector<ShownRow> staying;
    for (auto& row : shown_) {
        // binary_search relies on wanted being in IndexPath's < order; rowsInSight emits paths
        // section by section, row by row.
        if (std::binary_search(wanted.begin(), wanted.end(), row.indexPath)) {
            staying.push_back(std::move(row));
        } else {
            recycle(row.cell);
        }
    }
    shown_ = std::move(staying);

    // Gather the arriving cells before placing any: a data source that reloads from inside
    // cellForRowAt must not find half-built state.
    std::vector<ShownRow> arriving;
    for (const auto& indexPath : wanted) {
        if (isShown(indexPath)) continue;
        arriving.push_back({indexPath, source->cellForRowAt(*this, indexPath)});
        // Asks for no more cells once a nested tiling has run.
        if (tiling != tilings_) break;
    }
    if (tiling != tilings_) {
        // Another tiling (a reload) ran meanwhile and placed the rows; these cells go unused.
        for (auto& row : arriving) {
            // Cells a nested tiling already attached are left alone. The rest go straight back to
            // their pool.
            if (row.cell && !row.cell->superview()) pool_[row.cell->reuseIdentifier()].push_back(row.cell);
        }
        return;
    }

    const double width = frame().width();
    for (auto& row : arriving) {
        // A null cell from the data source still makes a shown row, one with no cell, which
        // visibleCells skips.
        if (!row.cell) continue;
        const auto* place = placeOf(row.indexPath);
        row.cell->setFrame(Rect(0, place->y, width, place->height));
        row.cell->setEditing(editing_);
        // dequeueReusableCell cleared the selection on reused cells, so the selected row's new
        // cell gets it back here.
        if (selected_ == row.indexPath) row.cell->setSelected(true);
        addSubview(row.cell);
    }
    for (auto& row : shown_) {
        const auto* place = placeOf(row.indexPath);
        // Staying cells are reframed, since a reload or a resize may have moved their rows.
        if (row.cell) row.cell->setFrame(Rect(0, place->y, width, place->height));
    }
    shown_.insert(shown_.end(), arriving.begin(), arriving.end());
    // Sorted so shown_ lists rows in index-path order for indexPathsForVisibleRows and
    // visibleCells.
    std::sort(shown_.begin(), shown_.end(),
              [](const ShownRow& a, const ShownRow& b) { return a.indexPath < b.indexPath; });

    // willDisplay may scroll or reload again: it runs last, and stops once the rows have moved on.
    auto del = delegate();
    for (auto& row : arriving) {
        if (tiling != tilings_) break;
        if (!row.cell) continue;
        if (del) del->willDisplay(*this, *row.cell, row.indexPath);
        // Runs after willDisplay, so whatever willDisplay configured is laid out.
        row.cell->layoutIfNeeded();
    }
}

double TableView::maximumOffset() const {
    // Example: with zero insets and content 216 high, a frame 100 high gives 116, and a frame 300
    // high gives max(0, -84) = 0.
    return std::max(-contentInset().top, contentSize().height + contentInset().bottom - frame().height());
}

void TableView::setFrame(Rect frame) {
    ScrollView::setFrame(frame);
    // Made taller (turned upright at the end of the list), the content may end above the offset:
    // its end comes into sight, and the rows above it with it.
    if (contentOffset().y > maximumOffset()) {
        setContentOffset({contentOffset().x, maximumOffset()});  // tiles the rows
    } else {
        tileRows();
    }
}

// Each of these rebuilds the whole table from the data source and delegate.
void TableView::deleteRows(const std::vector<IndexPath>&, TableRowAnimation) { reloadData(); }
void TableView::insertRows(const std::vector<IndexPath>&, TableRowAnimation) { reloadData(); }
void TableView::reloadRows(const std::vector<IndexPath>&, TableRowAnimation) { reloadData(); }

int TableView::numberOfRows(int section) const {
    // 0 for sections out of range, which also makes isValid reject any path in them.
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(places_[static_cast<std::size_t>(section)].size());
}

bool TableView::isValid(IndexPath indexPath) const {
    return indexPath.row >= 0 && indexPath.row < numberOfRows(indexPath.section);
}

bool TableView::isShown(IndexPath indexPath) const {
    return std::any_of(shown_.begin(), shown_.end(), [&](const auto& row) { return row.indexPath == indexPath; });
}

// Only shown rows have cells, so a valid path out of sight gives null.
std::shared_ptr<TableViewCell> TableView::cellForRowAt(IndexPath indexPath) const {
    for (const auto& row : shown_) {
        if (row.indexPath == indexPath) return row.cell;
    }
    return nullptr;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& row : shown_) {
        if (row.cell) cells.push_back(row.cell);
    }
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& row : shown_) paths.push_back(row.indexPath);
    return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& row : shown_) {
        // Matches by object identity, not by contents.
        if (row.cell.get() == &cell) return row.indexPath;
    }
    return std::nullopt;
}

double TableView::heightOfHeader(int section) const {
    // Heights as of the last reload; 0 for sections out of range.
    if (section < 0 || section >= static_cast<int>(headerHeights_.size())) return 0;
    return headerHeights_[static_cast<std::size_t>(section)];
}

std::optional<double> TableView::heightOfRow(IndexPath indexPath) const {
    const auto* place = placeOf(indexPath);
    if (!place) return std::nullopt;
    return place->height;
}

std::optional<Rect> TableView::rectForRow(IndexPath indexPath) const {
    const auto* place = placeOf(indexPath);
    if (!place) return std::nullopt;
    // Spans the table's current width, with y in content coordinates.
    return Rect(0, place->y, frame().width(), place->height);
}

bool TableView::selectRow(IndexPath indexPath) {
    // The tap path refuses rows without a shown cell and any tap while editing. Tapping the
    // selected row again still calls didSelectRowAt.
    if (!allowsSelection_ || editing_ || !isShown(indexPath) || !isInteractiveInTree()) return false;
    DispatchScope scope(weak_from_this().lock());
    if (selected_ && *selected_ != indexPath) {
        if (auto previous = cellForRowAt(*selected_)) previous->setSelected(false);
    }
    selected_ = indexPath;
    if (auto cell = cellForRowAt(indexPath)) cell->setSelected(true);
    if (auto del = delegate()) del->didSelectRowAt(*this, indexPath);
    return true;
}

// The code path accepts any valid row, shown or not, and calls no delegate; an off-screen row gets
// its selected look when tileRows later places it.
void TableView::selectRow(IndexPath indexPath, bool, TableScrollPosition position) {
    if (!isValid(indexPath)) return;
    // deselectRow clears selected_ because it matches, before the new path is stored.
    if (selected_) deselectRow(*selected_, false);
    selected_ = indexPath;
    if (auto cell = cellForRowAt(indexPath)) cell->setSelected(true);
    if (position != TableScrollPosition::none) scrollToRow(indexPath, position, false);
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
    // The cell, if shown, is deselected even when the path is not the stored selection, while
    // selected_ is cleared only on a match.
    if (auto cell = cellForRowAt(indexPath)) cell->setSelected(false, animated);
    if (selected_ == indexPath) selected_.reset();
}

void TableView::setEditing(bool editing, bool) {
    editing_ = editing;
    for (auto& row : shown_) {
        // Cells created later take editing_ when tileRows places them.
        if (row.cell) row.cell->setEditing(editing);
    }
    changed("editing");
}

std::optional<SwipeActionsConfiguration> TableView::trailingSwipeActions(IndexPath indexPath) {
    auto source = dataSource();
    if (!source || !isShown(indexPath) || !source->canEditRowAt(*this, indexPath)) return std::nullopt;
    auto del = delegate();
    if (del) {
        // A configuration from the delegate wins. Without one, the deletion style (also the choice
        // when there is no delegate) gives a single Delete button, and any other style gives none.
        if (auto configuration = del->trailingSwipeActionsConfigurationForRowAt(*this, indexPath)) return configuration;
    }
    auto style = del ? del->editingStyleForRowAt(*this, indexPath) : TableCellEditingStyle::deletion;
    if (style != TableCellEditingStyle::deletion) return std::nullopt;
    // The standard swipe: one Delete button that commits the deletion.
    std::weak_ptr<View> weakTable = weak_from_this();
    ContextualAction remove;
    remove.style = ContextualAction::Style::destructive;
    remove.title = systemText(SystemText::deleteAction);
    // The handler holds the table only weakly; once the table or its data source is gone it
    // commits nothing and reports false to done.
    remove.handler = [weakTable, indexPath](std::function<void(bool)> done) {
        // The cast holds because weakTable came from this TableView.
        auto table = std::static_pointer_cast<TableView>(weakTable.lock());
        auto source = table ? table->dataSource() : nullptr;
        if (source) source->commitEditingStyle(*table, TableCellEditingStyle::deletion, indexPath);
        if (done) done(static_cast<bool>(source));
    };
    return SwipeActionsConfiguration{{remove}, true};
}

bool TableView::performSwipeAction(IndexPath indexPath, const std::string& title) {
    if (!isInteractiveInTree()) return false;
    DispatchScope scope(weak_from_this().lock());
    auto configuration = trailingSwipeActions(indexPath);
    if (!configuration) return false;
    // Runs the first action whose title matches exactly, with a completion that discards the
    // result. It returns true even when that action has no handler.
    for (auto& action : configuration->actions) {
        if (action.title != title) continue;
        if (action.handler) action.handler([](bool) {});
        return true;
    }
    return false;
}

TableCellEditingStyle TableView::editingStyleOfRow(IndexPath indexPath) {
    auto source = dataSource();
    if (!source || !isShown(indexPath) || !source->canEditRowAt(*this, indexPath)) return TableCellEditingStyle::none;
    auto del = delegate();
    return del ? del->editingStyleForRowAt(*this, indexPath) : TableCellEditingStyle::deletion;
}

bool TableView::tapDeleteConfirmation(IndexPath indexPath) {
    if (!editing_ || !isInteractiveInTree()) return false;
    // The edit-mode delete button works only on a shown, editable row whose style is deletion.
    if (editingStyleOfRow(indexPath) != TableCellEditingStyle::deletion) return false;
    auto source = dataSource();
    if (!source) return false;
    DispatchScope scope(weak_from_this().lock());
    source->commitEditingStyle(*this, TableCellEditingStyle::deletion, indexPath);
    return true;
}

void TableView::scrollToRow(IndexPath indexPath, TableScrollPosition position, bool animated) {
    const auto* place = placeOf(indexPath);
    if (!place) return;
    const double height = frame().height();
    const double top = contentOffset().y;
    double y = top;
    // Example: frame 100 high, row at 300 with height 44: top gives 300, middle gives 272, bottom
    // gives 244. none moves only when the row sticks out, and then by the least distance.
    switch (position) {
        case TableScrollPosition::top:
            y = place->y;
            break;
        case TableScrollPosition::middle:
            y = place->y - (height - place->height) / 2;
            break;
        case TableScrollPosition::bottom:
            y = place->y + place->height - height;
            break;
        case TableScrollPosition::none:
            if (place->y < top) {
                y = place->y;
            } else if (place->y + place->height > top + height) {
                y = place->y + place->height - height;
            }
            break;
    }
    // Keeps the offset between the top inset and the end of the content.
    y = std::clamp(y, -contentInset().top, maximumOffset());
    setContentOffset({contentOffset().x, y}, animated);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    // The old header is detached. The new header's height shifts the rows only at the next
    // reloadData.
    if (header_) header_->removeFromSuperview();
    header_ = std::move(view);
    if (header_) addSubview(header_);
    changed("tableHeaderView");
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    // The old footer is detached. The new footer's height counts into the content size only at the
    // next reloadData.
    if (footer_) footer_->removeFromSuperview();
    footer_ = std::move(view);
    if (footer_) addSubview(footer_);
    changed("tableFooterView");
}

}  // namespace tq
