/*
 * Tests of TableView covering which rows get cells at each scroll offset, cell reuse, selection by
 * a tap or by code, deletion by swipe or editing control, and scrolling to a row. CountingCell
 * counts its lifecycle calls, so a test can tell a newly made cell from a reused one. NameList
 * serves as both data source and delegate and records every call it gets. The Table fixture wires
 * these to a 390 by 700 table. Each test calls reloadData before it asks about rows, because cells
 * and heights come from that call.
 */
#include <gtest/gtest.h>

#include "platform/ui/TableView.h"

namespace tq {
namespace {

// Counts awakeFromNib, prepareForReuse and layoutSubviews calls. A cell made once and reused shows
// one awakening and one or more reuses.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    void awakeFromNib() override { ++awakenings; }
    void prepareForReuse() override { ++reuses; }
    int awakenings = 0;
    int reuses = 0;
    int layouts = 0;

protected:
    // Protected in the base, so it is overridden here as protected too; tests read the count
    // through the public field.
    void layoutSubviews() override { ++layouts; }
};

// A list of names in one section, answering as a screen would, and remembering what it was told.
class NameList : public TableViewDataSource, public TableViewDelegate {
public:
    explicit NameList(std::vector<std::string> names) : names(std::move(names)) {}
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
    // Dequeues with the identifier that Table registers, so cells come from the CountingCell
    // factory. The row indexes names directly, so the table must only ask for rows below
    // numberOfRowsInSection.
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath indexPath) override {
        ++cellRequests;
        auto cell = table.dequeueReusableCell("nameCell", indexPath);
        cell->textLabel().setText(names[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    // Erases the name before calling deleteRows, so the row count the table reads back already
    // matches. Any style other than deletion is ignored.
    void commitEditingStyle(TableView& table, TableCellEditingStyle style, IndexPath indexPath) override {
        if (style != TableCellEditingStyle::deletion) return;
        names.erase(names.begin() + indexPath.row);
        table.deleteRows({indexPath});
    }
    void didSelectRowAt(TableView&, IndexPath indexPath) override { selected.push_back(indexPath.row); }
    // Row 0 is 130 high. Every other row returns nullopt and gets the table's own height, which
    // the tests expect to be 44.
    std::optional<double> heightForRowAt(TableView&, IndexPath indexPath) override {
        return indexPath.row == 0 ? std::optional<double>(130) : std::nullopt;
    }
    // Records the label text at the moment of display, which proves the cell was configured before
    // it was announced.
    void willDisplay(TableView&, TableViewCell& cell, IndexPath) override { displayed.push_back(cell.textLabel().text()); }

    std::vector<std::string> names;
    std::vector<int> selected;
    std::vector<std::string> displayed;
    int cellRequests = 0;
};

struct Table {
    // The list is held here as the table's only shared owner. Resetting it leaves the table with
    // no source.
    explicit Table(std::vector<std::string> names) : list(std::make_shared<NameList>(std::move(names))) {
        table->setDataSource(list);
        table->setDelegate(list);
        table->registerCell("nameCell", [] { return std::make_shared<CountingCell>(); });
    }
    // Declared before list, so it is built first; the constructor body then uses both.
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 390, 700));
    std::shared_ptr<NameList> list;
};

std::vector<std::string> shownTexts(const TableView& table) {
    std::vector<std::string> texts;
    // Texts come in visibleCells order, which the tests compare against row order.
    for (const auto& cell : table.visibleCells()) texts.push_back(cell->textLabel().text());
    return texts;
}

std::vector<std::string> tours(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("tour " + std::to_string(i));
    return names;
}

// The rows that have cells, as "first..last" of section 0 (rows in sight are consecutive).
std::string rowsInSight(const TableView& table) {
    // Front and back suffice because the visible rows form one consecutive run in section 0.
    auto paths = table.indexPathsForVisibleRows();
    if (paths.empty()) return "none";
    return std::to_string(paths.front().row) + ".." + std::to_string(paths.back().row);
}

// 1000 rows in a table 700 high: row 0 is 130 high, the others 44; the content is 44086 high.
TEST(TableRowsInSight, OnlyTheRowsTheOffsetAndHeightShowHaveCells) {
    Table t(tours(1000));
    t.table->reloadData();
    EXPECT_EQ(t.table->numberOfRows(0), 1000);
    // 130 + 999 × 44 = 44086.
    EXPECT_EQ(t.table->contentSize().height, 130 + 999 * 44);
    // Row 13 starts at 130 + 12 × 44 = 658 and ends at 702, past 700, so it is partly in sight.
    // Row 14 starts at 702 and gets no cell, so there are 14 rows and 14 requests.
    EXPECT_EQ(rowsInSight(*t.table), "0..13");
    EXPECT_EQ(t.list->cellRequests, 14);
    EXPECT_EQ(t.table->cellForRowAt({0, 1})->frame().origin.y, 130);
    // Row 60 lies far below the 700-point window, so it has no cell.
    EXPECT_EQ(t.table->cellForRowAt({0, 60}), nullptr);
    EXPECT_EQ(t.table->heightOfRow({0, 0}), 130);
    EXPECT_EQ(t.table->heightOfRow({0, 600}), 44) << "every row is measured, in sight or not";

    const struct {
        double offset;
        const char* rows;
    } cases[] = {
        {130, "1..16"},     // row 0 ends exactly at the top: out of sight
        {150, "1..17"},     // row 1 partly in sight at the top, row 17 at the bottom
        {22000, "498..513"},
        {43386, "984..999"},  // the end of the content
        {0, "0..13"},       // back to the top
    };
    for (const auto& c : cases) {
        // scrollTo returns true while scrolling is enabled. For example, offset 22000 lands inside
        // row 498, which runs from 21998 to 22042. The bottom edge 22700 falls inside row 513,
        // which runs from 22658 to 22702. 43386 is 44086 − 700, the largest offset.
        EXPECT_TRUE(t.table->scrollTo({0, c.offset}));
        EXPECT_EQ(rowsInSight(*t.table), c.rows) << "offset " << c.offset;
        // Only the cells in sight hang in the tree; the others wait in the pool.
        EXPECT_EQ(t.table->subviews().size(), t.table->visibleCells().size()) << "offset " << c.offset;
    }
    int made = 0;
    // Each of the 14 visible cells was awakened exactly once, so the sum equals the cell count
    // only if none was created after the first fill.
    for (const auto& cell : t.table->visibleCells()) made += dynamic_cast<CountingCell&>(*cell).awakenings;
    EXPECT_EQ(made, 14) << "cells leaving the sight are reused, not made anew";
}

TEST(TableRowsInSight, ARowComingIntoSightIsConfiguredLaidOutAndAnnounced) {
    Table t(tours(1000));
    t.table->reloadData();
    // Cleared so that displayed holds only the rows announced by the scroll below.
    t.list->displayed.clear();
    // 130 + 499 × 44 is where row 500 starts, so row 500 sits at the top of the window.
    ASSERT_TRUE(t.table->scrollTo({0, 130 + 499 * 44}));
    auto cell = t.table->cellForRowAt({0, 500});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel().text(), "tour 500");
    EXPECT_EQ(cell->frame(), Rect(0, 130 + 499 * 44, 390, 44));
    EXPECT_EQ(t.table->rectForRow({0, 500}), cell->frame());
    EXPECT_EQ(t.table->indexPathForCell(*cell), (IndexPath{0, 500}));
    auto& counting = dynamic_cast<CountingCell&>(*cell);
    // The cell came from the pool after its old row scrolled away, so prepareForReuse ran once.
    EXPECT_EQ(counting.reuses, 1) << "a cell that left the sight, prepared for its new row";
    EXPECT_EQ(counting.layouts, 2);
    EXPECT_EQ(t.list->displayed.front(), "tour 500");
    // The jump lands far from the first fill, so every visible cell is newly displayed and
    // announced once.
    EXPECT_EQ(t.list->displayed.size(), t.table->visibleCells().size());

    // Scrolling is a person's gesture: not while it is off.
    t.table->setScrollEnabled(false);
    EXPECT_FALSE(t.table->scrollTo({0, 0}));
    // The offset stayed put, so row 0 is still out of sight and has no cell.
    EXPECT_EQ(t.table->cellForRowAt({0, 0}), nullptr);
}

TEST(TableRowsInSight, SelectionByIndexPathFollowsTheRowThroughScrolling) {
    Table t(tours(1000));
    t.table->reloadData();
    // The one-argument selectRow acts as a tap. It fails for a row without a cell and then tells
    // the delegate nothing.
    EXPECT_FALSE(t.table->selectRow({0, 500})) << "a row out of sight cannot be tapped";
    t.table->scrollToRow({0, 500}, TableScrollPosition::top, false);
    EXPECT_TRUE(t.table->selectRow({0, 500}));
    EXPECT_EQ(t.list->selected, (std::vector<int>{500}));
    EXPECT_TRUE(t.table->cellForRowAt({0, 500})->isSelected());

    // Away and back: the row's new cell shows the selection; the cell reused elsewhere does not.
    t.table->scrollTo({0, 0});
    for (const auto& cell : t.table->visibleCells()) EXPECT_FALSE(cell->isSelected());
    // Row 496 is at the top, so rows 499 and 500 are in sight with cells that may be reused ones.
    // Selection follows the index path, not the cell.
    t.table->scrollTo({0, 130 + 495 * 44});
    EXPECT_TRUE(t.table->cellForRowAt({0, 500})->isSelected());
    EXPECT_FALSE(t.table->cellForRowAt({0, 499})->isSelected());

    // Code selects a row far away and brings it into sight.
    t.table->selectRow({0, 900}, false, TableScrollPosition::middle);
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (IndexPath{0, 900}));
    ASSERT_NE(t.table->cellForRowAt({0, 900}), nullptr);
    EXPECT_TRUE(t.table->cellForRowAt({0, 900})->isSelected());
    EXPECT_EQ(t.list->selected, (std::vector<int>{500}));
}

TEST(TableRowsInSight, ReloadingFewerRowsOrGrowingTheTableKeepsRowsInSight) {
    Table t(tours(1000));
    t.table->reloadData();
    t.table->scrollTo({0, 40000});
    // The new data is only read at the next reloadData.
    t.list->names = tours(30);  // 130 + 29 * 44 = 1406 high
    t.table->reloadData();
    // The old offset of 40000 is beyond the new content, so it is clamped to the largest offset,
    // 1406 − 700 = 706.
    EXPECT_EQ(t.table->contentOffset().y, 1406 - 700);
    // The window runs from 706 to 1406. Row 14 starts at 702 and ends at 746, so it is the first
    // row in sight.
    EXPECT_EQ(rowsInSight(*t.table), "14..29");

    t.table->scrollTo({0, 0});
    // The frame is as tall as the content, so the whole content fits and every row has a cell.
    t.table->setFrame(Rect(0, 0, 844, 1406));  // turned, and as high as the content
    EXPECT_EQ(rowsInSight(*t.table), "0..29");
    // Cells are re-laid to the new frame width.
    EXPECT_EQ(t.table->cellForRowAt({0, 3})->frame().width(), 844);

    // Scrolled to its end, then made taller than its content (turned upright): the offset comes
    // back within the content, and the rows above with it.
    t.table->setFrame(Rect(0, 0, 390, 700));
    ASSERT_TRUE(t.table->scrollTo({0, 1406 - 700}));
    // At 1500 high the table is taller than its 1406-point content, so the largest offset is 0 and
    // the offset is pulled back to it.
    t.table->setFrame(Rect(0, 0, 390, 1500));
    EXPECT_EQ(t.table->contentOffset().y, 0);
    EXPECT_EQ(rowsInSight(*t.table), "0..29");

    // Zero height leaves an empty window, so rowsInSight reports "none".
    t.table->setFrame(Rect(0, 0, 844, 0));
    EXPECT_EQ(rowsInSight(*t.table), "none") << "a table without height shows no row";
}

// A list that swaps its data and reloads from inside cellForRowAt once, when asked for one row.
class ReloadingList : public NameList {
public:
    using NameList::NameList;
    // When the marked row is requested, this swaps in 600 "new tour" names and reloads mid-fill,
    // then serves the row from the new names.
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath indexPath) override {
        if (indexPath.row == reloadAt) {
            // Cleared before reloadData, because the reload asks for cells again and would
            // otherwise reload a second time.
            reloadAt = -1;
            names = tours(600);
            for (auto& name : names) name = "new " + name;
            table.reloadData();
        }
        return NameList::cellForRowAt(table, indexPath);
    }
    // −1 matches no row, so it never triggers.
    int reloadAt = -1;
};

TEST(TableRowsInSight, AReloadFromInsideCellForRowAtLeavesOneCellPerRowInSight) {
    auto list = std::make_shared<ReloadingList>(tours(1000));
    auto table = std::make_shared<TableView>(Rect(0, 0, 390, 700));
    // No cell is registered here, so "nameCell" dequeues plain cells.
    table->setDataSource(list);
    table->setDelegate(list);
    table->reloadData();
    list->reloadAt = 505;  // comes into sight halfway through the scroll below
    // The window runs from 22086 to 22786. Row 515 ends at 22790 and row 516 starts there, so rows
    // 500 to 515 are in sight, 16 in all, within the new 600 rows.
    table->scrollTo({0, 130 + 499 * 44});
    EXPECT_EQ(rowsInSight(*table), "500..515");
    EXPECT_EQ(table->visibleCells().size(), 16u);
    ASSERT_EQ(table->subviews().size(), 16u) << "one cell per row, none left over from before the reload";
    // Every subview carries the new name for its own row, so no cell filled from the old data
    // remains in the tree.
    for (const auto& view : table->subviews()) {
        auto& cell = dynamic_cast<TableViewCell&>(*view);
        auto path = table->indexPathForCell(cell);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(cell.textLabel().text(), "new tour " + std::to_string(path->row));
    }
}

TEST(TableReload, ReusesCellsThatLeftTheScreen) {
    Table t({"a", "b", "c"});
    t.table->reloadData();
    // This keeps a handle on row 0's cell so its identifier can be checked after the reload.
    auto first = std::dynamic_pointer_cast<CountingCell>(t.table->cellForRowAt({0, 0}));
    t.list->names = {"x", "y"};
    t.table->reloadData();
    EXPECT_EQ(shownTexts(*t.table), (std::vector<std::string>{"x", "y"}));
    // Three cells were made for a, b and c. After reloading with two names, both visible cells
    // come from the pool, each awakened once and reused once, so the reuse total is 2.
    int reused = 0;
    for (const auto& cell : t.table->visibleCells()) {
        auto counting = std::dynamic_pointer_cast<CountingCell>(cell);
        EXPECT_EQ(counting->awakenings, 1);
        reused += counting->reuses;
    }
    EXPECT_EQ(reused, 2);
    EXPECT_EQ(t.table->subviews().size(), 2u);  // the third cell waits in the pool, off the tree
    EXPECT_EQ(first->reuseIdentifier(), "nameCell");

    // An identifier with no registered factory and no index path still gives a cell, carrying that
    // identifier and the default style.
    auto plain = t.table->dequeueReusableCell("regionCell");
    EXPECT_EQ(plain->reuseIdentifier(), "regionCell");
    EXPECT_EQ(plain->style(), TableViewCellStyle::defaultStyle);
}

TEST(TableReload, ATableWhoseDataSourceIsGoneShowsNothing) {
    Table t({"a"});
    t.table->reloadData();
    // With the only shared owner released, the next reload finds no data source.
    t.list.reset();
    t.table->reloadData();
    EXPECT_TRUE(t.table->visibleCells().empty());
    EXPECT_EQ(t.table->numberOfSections(), 0);
    // No sections means no row exists to tap.
    EXPECT_FALSE(t.table->selectRow({0, 0}));
}

TEST(TableSelection, APersonsTapReachesTheDelegateOnlyWhenTheRowCanBeTapped) {
    Table t({"a", "b"});
    t.table->reloadData();
    EXPECT_TRUE(t.table->selectRow({0, 1}));
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(t.table->cellForRowAt({0, 1})->isSelected());

    // Row 5 and section 1 do not exist, so both taps fail.
    EXPECT_FALSE(t.table->selectRow({0, 5}));
    EXPECT_FALSE(t.table->selectRow({1, 0}));
    // While interaction is off or the table is editing, a tap selects nothing. The delegate's list
    // shows only the earlier tap on row 1.
    t.table->setUserInteractionEnabled(false);  // locked during an update
    EXPECT_FALSE(t.table->selectRow({0, 0}));
    t.table->setUserInteractionEnabled(true);
    t.table->setEditing(true);
    EXPECT_FALSE(t.table->selectRow({0, 0}));
    EXPECT_EQ(t.list->selected, (std::vector<int>{1}));

    // Deselecting clears both the table's selected path and the cell's selected state.
    t.table->deselectRow({0, 1}, false);
    EXPECT_FALSE(t.table->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(t.table->cellForRowAt({0, 1})->isSelected());
}

TEST(TableSelection, CodeSelectsWithoutTellingTheDelegate) {
    Table t(tours(40));
    t.table->reloadData();
    // Forty rows make 1846 points of content, so row 1's top, 130, is a reachable offset and the
    // scroll lands exactly there.
    t.table->selectRow({0, 1}, false, TableScrollPosition::top);
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(t.list->selected.empty());
    EXPECT_EQ(t.table->contentOffset().y, 130);
}

TEST(TableDeletion, TheStandardSwipeAndTheEditingControlCommitTheDeletion) {
    Table t({"a", "b", "c"});
    t.table->reloadData();
    // With no swipe configuration from the delegate, the table offers one destructive action,
    // which the next line finds by the title "Delete".
    auto swipe = t.table->trailingSwipeActions({0, 1});
    ASSERT_TRUE(swipe.has_value());
    ASSERT_EQ(swipe->actions.size(), 1u);
    EXPECT_EQ(swipe->actions[0].style, ContextualAction::Style::destructive);
    // Performing it reaches NameList::commitEditingStyle with the deletion style, which erases "b"
    // and deletes the row.
    EXPECT_TRUE(t.table->performSwipeAction({0, 1}, "Delete"));
    EXPECT_EQ(shownTexts(*t.table), (std::vector<std::string>{"a", "c"}));

    EXPECT_FALSE(t.table->tapDeleteConfirmation({0, 0}));  // not in editing mode
    t.table->setEditing(true);
    EXPECT_TRUE(t.table->cellForRowAt({0, 0})->isEditing());
    // After the swipe, "c" sits at row 1, so deleting row 0 leaves only "c".
    EXPECT_TRUE(t.table->tapDeleteConfirmation({0, 0}));
    EXPECT_EQ(shownTexts(*t.table), (std::vector<std::string>{"c"}));
}

class GuardedList : public NameList {
public:
    using NameList::NameList;
    // Row 0 is not editable, so it gets no swipe actions and, in editing mode, no delete control.
    bool canEditRowAt(TableView&, IndexPath indexPath) override { return indexPath.row != 0; }
    std::optional<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(TableView&, IndexPath) override {
        // The handler counts the call and reports completion through done(true).
        ContextualAction update{ContextualAction::Style::normal, "Update", [this](std::function<void(bool)> done) {
                                    ++updates;
                                    done(true);
                                }, std::nullopt};
        // This configuration replaces the standard one, so "Delete" is not offered on any row.
        return SwipeActionsConfiguration{{update}, false};
    }
    int updates = 0;
};

TEST(TableDeletion, TheScreensOwnSwipeActionsAndEditabilityApply) {
    auto list = std::make_shared<GuardedList>(std::vector<std::string>{"a", "b"});
    auto table = std::make_shared<TableView>(Rect(0, 0, 390, 700));
    table->setDataSource(list);
    table->setDelegate(list);
    table->reloadData();
    EXPECT_FALSE(table->trailingSwipeActions({0, 0}).has_value());
    // Only "Update" is offered on row 1, so asking for "Delete" fails and names stays unchanged.
    EXPECT_FALSE(table->performSwipeAction({0, 1}, "Delete"));
    EXPECT_TRUE(table->performSwipeAction({0, 1}, "Update"));
    EXPECT_EQ(list->updates, 1);
    EXPECT_EQ(list->names.size(), 2u);
    // In editing mode only the rows the screen lets go show a delete control, and only they delete.
    table->setEditing(true);
    EXPECT_EQ(table->editingStyleOfRow({0, 0}), TableCellEditingStyle::none);
    EXPECT_EQ(table->editingStyleOfRow({0, 1}), TableCellEditingStyle::deletion);
    // A row past the end has no editing style.
    EXPECT_EQ(table->editingStyleOfRow({0, 5}), TableCellEditingStyle::none);
    EXPECT_FALSE(table->tapDeleteConfirmation({0, 0}));
    EXPECT_EQ(list->names.size(), 2u);
}

TEST(TableScrolling, ScrollsToARowAtTheAskedPositionWithinTheContent) {
    // A 20-point header pushes row 0 to 20, and row r (r ≥ 1) starts at 150 + 44 × (r − 1). The
    // content is 20 + 130 + 99 × 44 = 4506, so the largest offset is 3806.
    Table t(tours(100));  // rows at 20 + 130 + 44 * (row - 1) under a 20-point header; 4506 high
    t.table->setTableHeaderView(std::make_shared<View>(Rect(0, 0, 390, 20)));
    t.table->reloadData();
    // Row 10 starts at 546. Middle centres it: 546 + 22 − 350 = 218. Bottom would need 590 − 700 <
    // 0, so it clamps to 0.
    const double row10 = 20 + 130 + 9 * 44;
    const struct {
        IndexPath row;
        TableScrollPosition position;
        double from;
        double offset;
    } cases[] = {
        {{0, 2}, TableScrollPosition::top, 0, 20 + 130 + 44},
        {{0, 10}, TableScrollPosition::middle, 0, row10 - (700 - 44) / 2.0},
        {{0, 10}, TableScrollPosition::bottom, 0, 0},                 // already at the bottom's reach
        {{0, 30}, TableScrollPosition::bottom, 0, row10 + 20 * 44 + 44 - 700},
        {{0, 10}, TableScrollPosition::none, 0, 0},                   // in sight: no move
        {{0, 40}, TableScrollPosition::none, 0, row10 + 30 * 44 + 44 - 700},
        {{0, 10}, TableScrollPosition::none, 3000, row10},
        {{0, 99}, TableScrollPosition::top, 0, 4506 - 700},           // no further than the end
        {{0, 0}, TableScrollPosition::middle, 500, 0},
        {{0, 100}, TableScrollPosition::top, 123, 123},               // no such row: no move
        {{3, 0}, TableScrollPosition::top, 123, 123},
    };
    for (const auto& c : cases) {
        // Each case starts from its own offset. With position none, row 40 below the window is
        // brought to the bottom, and row 10 above an offset of 3000 is brought to the top. Row 99
        // at top would need 4462, so it is capped at 3806.
        t.table->setContentOffset({0, c.from});
        t.table->scrollToRow(c.row, c.position, false);
        EXPECT_EQ(t.table->contentOffset().y, c.offset) << "row " << c.row.row << " position " << int(c.position);
        // Only rows that exist have a rect. After scrolling to one, its cell must exist.
        if (t.table->rectForRow(c.row)) {
            EXPECT_NE(t.table->cellForRowAt(c.row), nullptr) << "row " << c.row.row << " is in sight";
        }
    }
}

}  // namespace
}  // namespace tq
