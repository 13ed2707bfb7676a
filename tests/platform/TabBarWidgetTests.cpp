// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestWindow.h"

#include "platform/screen/TabBar.h"

#include "platform/screen/Image.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Drives a five-item tab bar through simulated touches and checks which item is hit, drawn,
// selected and reported. The bar lies in portrait coordinates while the touches are given in
// landscape ones, so points pass through the test window's conversion on their way to the bar. The
// recording delegate notes the tags it is told about and the selection at that moment, which lets
// the tests tell a user's pick from a selection made by the program. Items carry tags 1 to 5 from
// the top of the screen down, and item() relies on that order.
struct RecordingDelegate : TabBarDelegate {
    void tabBarDidSelectItem(TabBar& bar, TabBarItem& item) override
    {
        picks.push_back(item.tag());
        selectedWhenTold = bar.selectedItem() ? bar.selectedItem()->tag() : 0;
    }
    std::vector<int> picks;
    int selectedWhenTold { 0 };
};

// The deck's bar: the 50-point strip along the left edge of the landscape
// screen, five items from top to bottom.
class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* titles[] = { "Transfer", "Effects", "Records", "Deck", "Scratch" };
        std::vector<std::shared_ptr<TabBarItem>> items;
        for (int tag = 1; tag <= 5; ++tag)
            items.push_back(std::make_shared<TabBarItem>(titles[tag - 1], nullptr, tag));
        bar = std::make_shared<TabBar>(Rect(0, 0, 320, 50));
        bar->setItems(items);
        bar->setDelegate(&delegate);
        screen.add(bar);
    }

    TabBarItem& item(int tag) { return *bar->items().at(static_cast<size_t>(tag - 1)); }
    // The centre of the n-th item from the top of the screen (0 first).
    static Point landscapeOnItem(int fromTop) { return { 25, 64.f * static_cast<float>(fromTop) + 32 }; }

    WidgetTestWindow screen;
    RecordingDelegate delegate;
    std::shared_ptr<TabBar> bar;
};

TEST_F(TabBarTest, ItemsStackFromTheTopOfTheLandscapeScreen)
{
    for (int fromTop = 0; fromTop < 5; ++fromTop) {
        SCOPED_TRACE(fromTop);
        // The point goes from landscape to portrait window coordinates and then into the bar's
        // own, the form itemAt takes.
        Point portrait = WidgetTestWindow::portraitFromLandscape(landscapeOnItem(fromTop));
        EXPECT_EQ(bar->itemAt(bar->convertPointFromView(portrait, nullptr)), &item(fromTop + 1));
        Rect frame = bar->frameOfItem(item(fromTop + 1));
        // Five items share 320 points, 64 each. The landscape top is the right end of the bar, so
        // the first item starts at x 256 and the fifth at 0.
        EXPECT_EQ(frame, Rect(320 - 64.f * static_cast<float>(fromTop + 1), 0, 64, 50));
    }
    // The bar is 50 points high, so y 60 lies outside it although x is within an item.
    EXPECT_EQ(bar->itemAt({ 10, 60 }), nullptr);
}

TEST_F(TabBarTest, TitlesReadUprightEachInItsItem)
{
    auto snapshot = screen.window().snapshot(1);
    const QImage& pixels = snapshot->pixels();
    for (int fromTop = 0; fromTop < 5; ++fromTop) {
        SCOPED_TRACE(fromTop);
        // The start values are reversed on purpose: the first bright pixel replaces them all, and
        // maxX stays at -1 when none is found.
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (int y = 64 * fromTop; y < 64 * (fromTop + 1); ++y) {
            for (int x = 0; x < 50; ++x) {
                if (qGray(pixels.pixel(x, y)) > 90) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        ASSERT_GE(maxX, 0) << "no title drawn";
        // Upright text is much wider than it is tall; a title turned by a quarter would be taller
        // than wide and fail here.
        EXPECT_GT(maxX - minX, 2 * (maxY - minY));
        EXPECT_NEAR((minX + maxX) / 2.0, 25, 3);
        EXPECT_NEAR((minY + maxY) / 2.0, 64 * fromTop + 32, 4);
    }
}

TEST_F(TabBarTest, UserPickSelectsAndTellsTheDelegate)
{
    struct Case { int line; int fromTop; int tag; };
    const std::vector<Case> cases = {
        { __LINE__, 2, 3 },
        { __LINE__, 0, 1 },
        // The selected item again: still the user's pick.
        { __LINE__, 0, 1 },
        { __LINE__, 4, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The delegate outlives the cases, so earlier picks are cleared to let the comparison show
        // exactly one pick per tap.
        delegate.picks.clear();
        screen.tap(landscapeOnItem(c.fromTop));
        EXPECT_EQ(delegate.picks, std::vector<int> { c.tag });
        // The selection must already be changed when the delegate is called, since a delegate may
        // ask the bar for it.
        EXPECT_EQ(delegate.selectedWhenTold, c.tag);
        EXPECT_EQ(bar->selectedItem(), &item(c.tag));
    }
}

TEST_F(TabBarTest, ProgramSelectionTellsNobody)
{
    bar->setSelectedItem(&item(4));
    EXPECT_EQ(bar->selectedItem(), &item(4));
    bar->setSelectedItem(&item(2));
    EXPECT_EQ(bar->selectedItem(), &item(2));
    EXPECT_TRUE(delegate.picks.empty());
    // An item of another bar is not selectable here.
    TabBarItem stranger("Other", nullptr, 9);
    // An item the bar does not hold is ignored, and the earlier selection stays instead of being
    // cleared.
    bar->setSelectedItem(&stranger);
    EXPECT_EQ(bar->selectedItem(), &item(2));
}

TEST_F(TabBarTest, DisabledItemCannotBePicked)
{
    bar->setSelectedItem(&item(4));
    item(2).setEnabled(false);
    screen.tap(landscapeOnItem(1));
    EXPECT_TRUE(delegate.picks.empty());
    EXPECT_EQ(bar->selectedItem(), &item(4));
    // Enabling the item again and repeating the same tap shows that the disabled state was what
    // blocked it.
    item(2).setEnabled(true);
    screen.tap(landscapeOnItem(1));
    EXPECT_EQ(delegate.picks, std::vector<int> { 2 });
}

TEST_F(TabBarTest, ItemDisabledWhileTheFingerIsDownIsNotPicked)
{
    screen.press(landscapeOnItem(1));
    // The item was enabled at the press, so the bar has to look at the state again on release.
    item(2).setEnabled(false);
    screen.release(landscapeOnItem(1));
    EXPECT_TRUE(delegate.picks.empty());
}

TEST_F(TabBarTest, DownOnOneItemAndUpOnAnotherPicksNothing)
{
    screen.press(landscapeOnItem(1));
    screen.moveTo(landscapeOnItem(2));
    screen.release(landscapeOnItem(2));
    EXPECT_TRUE(delegate.picks.empty());
    EXPECT_EQ(bar->selectedItem(), nullptr);
}

TEST_F(TabBarTest, ReplacedItemsDropASelectionTheyNoLongerHold)
{
    bar->setSelectedItem(&item(3));
    auto kept = bar->items().front();
    bar->setItems({ kept });
    EXPECT_EQ(bar->selectedItem(), nullptr);
    // A single item takes the full 320 points, so widths are worked out anew from the number of
    // items.
    EXPECT_EQ(bar->frameOfItem(*kept), Rect(0, 0, 320, 50));
}

TEST_F(TabBarTest, FindsAnItemByItsTag)
{
    for (int tag = 1; tag <= 5; ++tag)
        EXPECT_EQ(bar->itemWithTag(tag), &item(tag)) << tag;
    // 6 and 0 lie just outside the tags in use on either side; an unknown tag gives null.
    EXPECT_EQ(bar->itemWithTag(6), nullptr);
    EXPECT_EQ(bar->itemWithTag(0), nullptr);
    bar->setItems({});
    EXPECT_EQ(bar->itemWithTag(1), nullptr);
}

}
