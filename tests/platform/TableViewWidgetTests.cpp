// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestWindow.h"

#include "platform/screen/Image.h"
#include "platform/screen/TableView.h"

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

struct Rows : TableViewDataSource, TableViewDelegate {
    explicit Rows(int count)
    {
        for (int row = 0; row < count; ++row) {
            cells.push_back(std::make_shared<TableViewCell>());
            cells.back()->setText("Record " + std::to_string(row) + ".wav");
        }
    }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(cells.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath indexPath) override
    {
        return cells.at(static_cast<size_t>(indexPath.row));
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath indexPath) override { selected.push_back(indexPath); }

    std::vector<std::shared_ptr<TableViewCell>> cells;
    std::vector<IndexPath> selected;
};

// The record list's place: the whole screen right of the 50-point tab strip,
// i.e. landscape x 50 to 480 and the full height, rows of 44 points from the
// top of the screen down.
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = std::make_shared<TableView>(Rect(0, 50, 320, 430));
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        screen.add(table);
    }

    static Point landscapeOnRow(float rowsFromTop) { return { 250, TableView::rowHeight * rowsFromTop }; }

    WidgetTestWindow screen;
    Rows rows { 20 };
    std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, TapReportsTheRowUnderTheFingerCountingFromTheTopOfTheScreen)
{
    struct Case { int line; float rowsFromTop; int row; };
    const std::vector<Case> cases = {
        { __LINE__, 0.5f, 0 },
        { __LINE__, 1.5f, 1 },
        { __LINE__, 1.1f, 1 },
        { __LINE__, 6.5f, 6 },
        // The row cut by the bottom edge is still a row.
        { __LINE__, 7.1f, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        rows.selected.clear();
        screen.tap(landscapeOnRow(c.rowsFromTop));
        EXPECT_EQ(rows.selected, (std::vector<IndexPath> { { 0, c.row } }));
        EXPECT_EQ(table->selectedRow(), c.row);
    }
}

TEST_F(TableViewTest, CentreOfRowIsWhereTheScreenShowsIt)
{
    for (int row : { 0, 3, 6 }) {
        SCOPED_TRACE(row);
        Point centre = WidgetTestWindow::landscapeFromPortrait(table->convertPointToView(table->centerOfRow(row), nullptr));
        EXPECT_NEAR(centre.y, TableView::rowHeight * (static_cast<float>(row) + 0.5f), 0.01);
        EXPECT_EQ(table->rowAt(table->centerOfRow(row)), row);
    }
    EXPECT_EQ(table->rowAt({ -1, 10 }), -1);
    EXPECT_EQ(table->rowAt({ 10, 431 }), -1);
}

TEST_F(TableViewTest, DragScrollsClampedAndTheTapAfterwardsFindsTheScrolledRow)
{
    struct Case {
        int line;
        std::vector<std::pair<float, float>> drags; // landscape y from, to
        float offset;
        float tapRowsFromTop;
        int row;
    };
    const float maximum = 20 * TableView::rowHeight - 320;
    const std::vector<Case> cases = {
        { __LINE__, { { 250, 30 } }, 220, 0.5f, 5 },
        { __LINE__, { { 250, 30 }, { 30, 140 } }, 110, 0.1f, 2 },
        // Pulling the first row down goes nowhere.
        { __LINE__, { { 30, 250 } }, 0, 0.5f, 0 },
        // Pushing past the last row stops with the last row at the bottom.
        { __LINE__, { { 300, 0 }, { 300, 0 }, { 300, 0 } }, maximum, 7.0f, 19 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Back to the top first.
        for (int i = 0; i < 3; ++i)
            screen.drag({ 250, 2 }, { 250, 312 });
        ASSERT_EQ(table->contentOffset(), 0);
        rows.selected.clear();
        for (auto [from, to] : c.drags)
            screen.drag({ 250, from }, { 250, to });
        EXPECT_NEAR(table->contentOffset(), c.offset, 1);
        EXPECT_TRUE(rows.selected.empty()) << "a drag is no tap";
        screen.tap(landscapeOnRow(c.tapRowsFromTop));
        EXPECT_EQ(rows.selected, (std::vector<IndexPath> { { 0, c.row } }));
    }
}

TEST_F(TableViewTest, SmallMovementIsStillATap)
{
    screen.drag(landscapeOnRow(2.5f), { 256, TableView::rowHeight * 2.5f + 4 }, 3);
    EXPECT_EQ(rows.selected, (std::vector<IndexPath> { { 0, 2 } }));
    EXPECT_EQ(table->contentOffset(), 0);
}

TEST_F(TableViewTest, TapMustEndOnTheRowItBegan)
{
    // Too little movement for a drag, but across a row boundary.
    screen.press({ 250, 43 });
    screen.moveTo({ 250, 46 });
    screen.release({ 250, 46 });
    EXPECT_TRUE(rows.selected.empty());
}

TEST_F(TableViewTest, EmptyTableShowsAnEmptyListAndReportsNothing)
{
    Rows none { 0 };
    table->setDataSource(&none);
    table->setDelegate(&none);
    EXPECT_EQ(table->numberOfRows(), 0);
    screen.tap(landscapeOnRow(0.5f));
    screen.drag({ 250, 250 }, { 250, 30 });
    EXPECT_TRUE(none.selected.empty());
    EXPECT_EQ(table->contentOffset(), 0);
    EXPECT_EQ(table->rowAt(table->centerOfRow(0)), -1);
    EXPECT_NE(screen.window().snapshot(1), nullptr);
}

TEST_F(TableViewTest, RowTextReadsUprightInItsRow)
{
    rows.cells.resize(1);
    table->reloadData();
    auto snapshot = screen.window().snapshot(1);
    const QImage& pixels = snapshot->pixels();
    int minX = pixels.width(), maxX = -1, minY = pixels.height(), maxY = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (qGray(pixels.pixel(x, y)) > 180) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    ASSERT_GE(maxX, 0) << "no text drawn";
    // Within the first row at the top of the screen, starting at the left
    // edge of the table (landscape x 50) plus the inset, running rightwards.
    EXPECT_GE(minY, 0);
    EXPECT_LT(maxY, 44);
    EXPECT_GE(minX, 50 + 10);
    EXPECT_LT(minX, 50 + 25);
    EXPECT_GT(maxX - minX, 3 * (maxY - minY));
}

TEST_F(TableViewTest, ReloadAsksTheDataSourceAgain)
{
    EXPECT_EQ(table->numberOfRows(), 20);
    rows.cells.resize(3);
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 3);
    screen.tap(landscapeOnRow(4.5f));
    EXPECT_TRUE(rows.selected.empty());
}

}

namespace {

// A wheel or touchpad event over a landscape screen point: `pixels` as a
// touchpad reports them, or `notches` of 120 as a mouse wheel does.
void wheel(WidgetTestWindow& screen, Point landscape, QPoint pixels, QPoint notches)
{
    QWidget* widget = screen.window().nativeWidget();
    Point local = screen.window().widgetPointFromWindowPoint(WidgetTestWindow::portraitFromLandscape(landscape));
    QPointF position(local.x, local.y);
    QWheelEvent event(position, widget->mapToGlobal(position), pixels, notches, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST_F(TableViewTest, TheMouseWheelAndATouchpadScrollTheRows)
{
    const Point over = landscapeOnRow(2);
    // A notch away from the user scrolls up, towards the first row.
    wheel(screen, over, {}, { 0, -120 });
    float afterOneNotch = table->contentOffset();
    EXPECT_GT(afterOneNotch, 20) << "a notch scrolls a few lines down the list";
    wheel(screen, over, {}, { 0, 120 });
    EXPECT_EQ(table->contentOffset(), 0);

    // Touchpad pixels are the window's, two to a point.
    wheel(screen, over, { 0, -88 }, { 0, -10 });
    EXPECT_NEAR(table->contentOffset(), 44, 0.01);
    for (int i = 0; i < 50; ++i)
        wheel(screen, over, {}, { 0, -120 });
    // The screen shows 320 points of rows.
    EXPECT_NEAR(table->contentOffset(), 20 * TableView::rowHeight - 320, 0.01) << "the last row stops at the bottom";

    // Sideways does not scroll the list.
    float offset = table->contentOffset();
    wheel(screen, over, {}, { -120, 0 });
    EXPECT_EQ(table->contentOffset(), offset);
}

}
