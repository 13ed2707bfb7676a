// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestWindow.h"

#include "platform/screen/ActivityIndicator.h"
#include "platform/screen/Button.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Label.h"
#include "platform/screen/ProgressBar.h"
#include "platform/screen/TabBar.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A widget that counts how often the window draws it.
template <typename Widget>
class Counted : public Widget {
public:
    // The counter belongs to the test and is held by reference, so the test can read it while the
    // window draws the widget. It must outlive every draw.
    Counted(Rect frame, int& draws) : Widget(frame), m_draws(draws) { }
    void drawContent(QPainter& painter) const override
    {
        // This compiles in a const method because the constness covers the reference, not the int
        // it refers to.
        ++m_draws;
        Widget::drawContent(painter);
    }

private:
    int& m_draws;
};

// One widget and two ways to touch it: make builds it with its draws counted, setSame assigns
// values it already has, and setOther changes something that shows. The line number leads a
// failure back to its row in the table.
struct RepaintCase {
    int line;
    std::string name;
    std::function<std::shared_ptr<View>(int& draws)> make;
    std::function<void(View&)> setSame;
    std::function<void(View&)> setOther;
};

// The cast is unchecked: the type named must be the one that the same case's make wraps in
// Counted.
template <typename Widget>
Widget& as(View& view) { return static_cast<Widget&>(view); }

// Sets only the text and the shadow colour. The other values that the label cases set as "same",
// such as black text, left alignment and one line, rely on the label's defaults, so a changed
// default breaks those cases.
std::shared_ptr<View> makeLabel(int& draws)
{
    auto label = std::make_shared<Counted<Label>>(Rect(100, 100, 200, 40), draws);
    label->setText("1.00");
    label->setShadowColor(Color::black());
    return label;
}

// The first item starts selected, so the selection case can choose item 0 as the same value and
// item 1 as the new one.
std::shared_ptr<View> makeTabBar(int& draws)
{
    auto bar = std::make_shared<Counted<TabBar>>(Rect(0, 0, 320, 50), draws);
    bar->setItems({ std::make_shared<TabBarItem>("Deck", nullptr, 4), std::make_shared<TabBarItem>("Records", nullptr, 3) });
    bar->setSelectedItem(bar->items()[0].get());
    return bar;
}

// This table is filled before main runs, when there is no QApplication yet. It therefore holds
// functions, and a widget is made only when the test calls make.
const std::vector<RepaintCase> repaintCases = {
    { __LINE__, "label text", makeLabel,
      [](View& v) { as<Label>(v).setText("1.00"); }, [](View& v) { as<Label>(v).setText("1.20"); } },
    { __LINE__, "label colour", makeLabel,
      [](View& v) { as<Label>(v).setTextColor(Color::black()); }, [](View& v) { as<Label>(v).setTextColor(Color::white()); } },
    { __LINE__, "label font", makeLabel,
      [](View& v) { as<Label>(v).setFont(Font {}); }, [](View& v) { as<Label>(v).setFont(Font::boldSystemFont(20)); } },
    { __LINE__, "label layout", makeLabel,
      [](View& v) {
          // Three setters share one count, so a repaint by any one of them fails the case.
          auto& label = as<Label>(v);
          label.setTextAlignment(TextAlignment::Left);
          label.setLineBreakMode(LineBreakMode::TruncateTail);
          label.setNumberOfLines(1);
      },
      [](View& v) { as<Label>(v).setTextAlignment(TextAlignment::Center); } },
    { __LINE__, "label shadow", makeLabel,
      [](View& v) {
          as<Label>(v).setShadowColor(Color::black());
          // The offset is not set by makeLabel; this is the default the label must have for the
          // case to hold.
          as<Label>(v).setShadowOffset({ 0, -1 });
      },
      [](View& v) { as<Label>(v).setShadowOffset({ 1, 1 }); } },
    { __LINE__, "button",
      [](int& draws) {
          auto button = std::make_shared<Counted<Button>>(Rect(10, 10, 100, 40), draws);
          button->setTitle("Stop");
          return button;
      },
      [](View& v) {
          as<Button>(v).setTitle("Stop");
          // Enabled and a white title are a new button's defaults, which make leaves alone.
          as<Button>(v).setEnabled(true);
          as<Button>(v).setTitleColor(Color::white());
      },
      [](View& v) { as<Button>(v).setEnabled(false); } },
    { __LINE__, "progress bar, also clamped to the same value",
      [](int& draws) {
          auto bar = std::make_shared<Counted<ProgressBar>>(Rect(10, 10, 250, 10), draws);
          bar->setProgress(1);
          return bar;
      },
      [](View& v) {
          as<ProgressBar>(v).setProgress(1);
          // 7 clamps to 1, the value already held. The bar has to compare after clamping:
          // comparing the raw 7 with 1 would repaint for nothing.
          as<ProgressBar>(v).setProgress(7);
      },
      [](View& v) { as<ProgressBar>(v).setProgress(0.5f); } },
    { __LINE__, "tab bar selection", makeTabBar,
      [](View& v) { as<TabBar>(v).setSelectedItem(as<TabBar>(v).items()[0].get()); },
      [](View& v) { as<TabBar>(v).setSelectedItem(as<TabBar>(v).items()[1].get()); } },
    { __LINE__, "tab bar item enabled", makeTabBar,
      [](View& v) { as<TabBar>(v).items()[1]->setEnabled(true); },
      [](View& v) { as<TabBar>(v).items()[1]->setEnabled(false); } },
};

TEST(WidgetRepaint, UnchangedValuesRepaintNothingChangedOnesRepaint)
{
    for (const RepaintCase& c : repaintCases) {
        SCOPED_TRACE(testing::Message() << c.line << ": " << c.name);
        WidgetTestWindow screen;
        int draws = 0;
        std::shared_ptr<View> widget = c.make(draws);
        screen.add(widget);
        WidgetTestWindow::settle();
        // Without a first draw, the unchanged count below would also hold for a widget that never
        // reached the screen.
        ASSERT_GT(draws, 0) << "the window never drew the widget";

        int before = draws;
        c.setSame(*widget);
        WidgetTestWindow::settle();
        EXPECT_EQ(draws, before) << "setting the same value repainted";

        // The count is taken afresh, so a repaint wrongly caused by setSame cannot pass for the
        // one setOther must cause.
        before = draws;
        c.setOther(*widget);
        WidgetTestWindow::settle();
        EXPECT_GT(draws, before) << "setting a new value did not repaint";
    }
}

// Turning a mostly clear picture draws again what its visible part reaches,
// and not a view elsewhere on the screen.
TEST(WidgetRepaint, TurningPictureRedrawsNoViewItDoesNotReach)
{
    WidgetTestWindow screen;
    int farDraws = 0;
    int turningDraws = 0;
    // The turning view is centred on (160, 160). Turned by 0.5 radians, its 200-point square spans
    // about 24 to 296 on both axes, while this view begins at y 400.
    auto far = std::make_shared<Counted<View>>(Rect(10, 400, 60, 60), farDraws);
    far->setBackgroundColor(Color::white());
    QImage mark(200, 200, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    // The only visible pixel lies about 90 points right of the centre, so the turn carries it well
    // away, to about (239, 204), and both places need painting.
    mark.setPixelColor(190, 100, Qt::red);
    auto turning = std::make_shared<Counted<ImageView>>(Rect(60, 60, 200, 200), turningDraws);
    turning->setImage(std::make_shared<Image>(mark, 1));
    screen.add(far);
    screen.add(turning);
    WidgetTestWindow::settle();
    ASSERT_GT(farDraws, 0);
    ASSERT_GT(turningDraws, 0);

    int farBefore = farDraws;
    int turningBefore = turningDraws;
    turning->setTransform(AffineTransform::rotation(0.5f));
    WidgetTestWindow::settle();
    // This shows that painting did take place, which gives the unchanged count of the far view its
    // meaning.
    EXPECT_GT(turningDraws, turningBefore);
    EXPECT_EQ(farDraws, farBefore);
}

// A view given a least shown move keeps the screen as it is while its
// transform creeps, and repaints once the moves add up; the transform it
// reports is always the one set.
TEST(WidgetRepaint, CreepingViewRepaintsOnceItsMovesAddUpToTheLeastShownMove)
{
    WidgetTestWindow screen;
    int draws = 0;
    auto creeping = std::make_shared<Counted<View>>(Rect(100, 100, 100, 20), draws);
    creeping->setBackgroundColor(Color::white());
    screen.add(creeping);
    WidgetTestWindow::settle();
    ASSERT_GT(draws, 0);
    // The least move is measured in device pixels but transforms are in points, so the steps below
    // are divided by this factor.
    const float pixelsPerPoint = screen.window().devicePixelsPerPoint();
    ASSERT_GT(pixelsPerPoint, 0);
    const AffineTransform start = creeping->presentationTransformToSuperview();

    constexpr float leastMove = 0.5f;
    creeping->setLeastShownMove(leastMove);
    // Steps of a tenth of a device pixel along x.
    auto creepTo = [&](int steps) {
        // Steps count from the origin, not from the last call: creepTo(3) sets a total shift of
        // 0.3 pixels.
        AffineTransform moved = AffineTransform::translation(steps * 0.1f / pixelsPerPoint, 0);
        creeping->setTransform(moved);
        EXPECT_EQ(creeping->transform(), moved);
        WidgetTestWindow::settle();
    };
    int before = draws;
    // Shifts of 0.1 to 0.4 pixels stay under the least move of 0.5, so the view is still presented
    // where it started.
    for (int steps = 1; steps <= 4; ++steps) {
        SCOPED_TRACE(testing::Message() << steps << " tenths of a pixel");
        creepTo(steps);
        EXPECT_EQ(draws, before);
        EXPECT_EQ(creeping->presentationTransformToSuperview(), start);
    }
    // The shift is now 0.5 pixels from what is shown, and reaching the least move is enough. Each
    // step alone is only 0.1, so a comparison with the last transform set, rather than the last
    // one shown, would never repaint.
    creepTo(5);
    EXPECT_GT(draws, before);
    EXPECT_EQ(creeping->presentationTransformToSuperview(), creeping->transformToSuperview());

    // Turning about its centre moves its corners most: a turn too small to
    // move them half a pixel holds, one that does shows.
    before = draws;
    AffineTransform shown = creeping->presentationTransformToSuperview();
    // The distance from the centre of the 100 x 20 view to a corner, about 51 points, in device
    // pixels. A small turn moves a corner by radius times angle, so 0.4 / cornerRadius moves it
    // 0.4 pixels.
    const float cornerRadius = std::hypot(50.0f, 10.0f) * pixelsPerPoint;
    creeping->setTransform(creeping->transform().concatenated(AffineTransform::rotation(0.4f / cornerRadius)));
    WidgetTestWindow::settle();
    EXPECT_EQ(draws, before);
    EXPECT_EQ(creeping->presentationTransformToSuperview(), shown);
    // Added to the held turn, this puts the corners about 0.6 pixels from where they are shown,
    // past the limit, though the turn itself moves them only 0.2.
    creeping->setTransform(creeping->transform().concatenated(AffineTransform::rotation(0.2f / cornerRadius)));
    WidgetTestWindow::settle();
    EXPECT_GT(draws, before);

    // Without a least move, any change shows at once, a held one too.
    creeping->setTransform(creeping->transform().concatenated(AffineTransform::translation(0.1f / pixelsPerPoint, 0)));
    WidgetTestWindow::settle();
    before = draws;
    // A change must be held back at this point, or lifting the limit would have nothing to show.
    ASSERT_NE(creeping->presentationTransformToSuperview(), creeping->transformToSuperview());
    // No transform is set here: dropping the limit must by itself bring the held change to the
    // screen.
    creeping->setLeastShownMove(0);
    WidgetTestWindow::settle();
    EXPECT_GT(draws, before);
    EXPECT_EQ(creeping->presentationTransformToSuperview(), creeping->transformToSuperview());
    before = draws;
    // This replaces the whole transform with a plain shift of 0.7 pixels, dropping the small turns
    // too.
    creepTo(7);
    EXPECT_GT(draws, before);
}

TEST(ProgressBar, ClampsToZeroToOne)
{
    struct Case { int line; float set; float progress; };
    const std::vector<Case> cases = {
        { __LINE__, 0.25f, 0.25f },
        { __LINE__, -0.5f, 0 },
        { __LINE__, 1.5f, 1 },
        { __LINE__, 1, 1 },
        { __LINE__, std::numeric_limits<float>::quiet_NaN(), 0 },
        { __LINE__, std::numeric_limits<float>::infinity(), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ProgressBar bar;
        // No case expects 0.75, so a bar that ignored the second call, for instance on NaN, would
        // fail. NaN needs its own care, as it compares false with both bounds and can slip through
        // a plain clamp.
        bar.setProgress(0.75f);
        bar.setProgress(c.set);
        EXPECT_EQ(bar.progress(), c.progress);
    }
}

TEST(ActivityIndicator, SpinsOnlyWhileAnimatingAndHidesWhenStopped)
{
    WidgetTestWindow screen;
    int draws = 0;
    auto indicator = std::make_shared<Counted<ActivityIndicator>>(Rect(90, 200, 0, 0), draws);
    // The indicator was given an empty frame, so this size is its own.
    EXPECT_EQ(indicator->frame().size, (Size { 37, 37 }));
    screen.add(indicator);
    WidgetTestWindow::settle(0.3);
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_EQ(draws, 0);

    // Started twice: still one wheel, which one stop halts.
    indicator->startAnimating();
    indicator->startAnimating();
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_FALSE(indicator->isHidden());
    WidgetTestWindow::settle(0.5);
    // A turn of twelve spokes a second: several steps in half a second.
    EXPECT_GE(draws, 3);

    indicator->stopAnimating();
    EXPECT_TRUE(indicator->isHidden());
    // A short wait lets painting already under way finish before the count is taken.
    WidgetTestWindow::settle(0.05);
    int stopped = draws;
    WidgetTestWindow::settle(0.4);
    EXPECT_EQ(draws, stopped) << "a stopped indicator keeps no timer running";
}

// The timer must not fire into an indicator that is gone (the sanitizer
// build catches a step on freed memory).
TEST(ActivityIndicator, GoingAwayWhileSpinningLeavesNoTimerBehind)
{
    WidgetTestWindow screen;
    int draws = 0;
    auto indicator = std::make_shared<Counted<ActivityIndicator>>(Rect(90, 200, 37, 37), draws);
    screen.add(indicator);
    indicator->startAnimating();
    WidgetTestWindow::settle(0.2);
    // The wheel must have been turning before it is removed, or the test would prove nothing about
    // its timer.
    EXPECT_GT(draws, 0);
    indicator->removeFromSuperview();
    // Nobody calls stopAnimating, so the indicator goes while still spinning and its destruction
    // has to end the timer.
    indicator.reset();
    // At twelve steps a second, more than three would fall due in this wait, time enough for a
    // leftover timer to fire.
    WidgetTestWindow::settle(0.3);
}

}
