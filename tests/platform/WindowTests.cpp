// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingView.h"

#include "platform/screen/services/Application.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/Window.h"
#include "tests/support/Wait.h"

#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointingDevice>
#include <QTest>
#include <QTouchEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace platform;

namespace {

// Checks a window on Qt's screen: how portrait points map to the landscape widget, how mouse and
// touch events become touches on views, and how little is repainted when a view changes. Most
// tests share a fixture that shows the window in landscape and turns window points into widget
// pixels. Most repaint tests first let the main loop finish the opening paints, then install a
// paint counter, make one change, and run the loop again. A counter installed earlier would count
// the opening paints as well.
constexpr float quarterTurn = static_cast<float>(std::numbers::pi / 2);

// Rounds to the nearest pixel. Plain truncation would turn a converted 99.9999 into 99 and miss
// the pixel meant.
QPoint pixel(Point point)
{
    return { static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)) };
}

// Counts the window widget's paint events and the area they covered.
class PaintCounter : public QObject {
public:
    // Qt drops an event filter when the filtering object is destroyed. Tests make the counter a
    // local, so it goes before the fixture's window does.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }

    int paints = 0;
    QRegion painted;

    void reset()
    {
        paints = 0;
        painted = {};
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // Collects the union of the painted regions in widget pixels, not just a bounding box,
            // so tests can also ask about the gaps between them.
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        // False lets the event go on to the widget. True would swallow it, and the widget would
        // not paint while it is being counted.
        return false;
    }
};

// A landscape window on the (offscreen) screen, as the deck shows it.
class LandscapeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setStatusBarOrientation(3);
        window.makeKeyAndVisible();
        // An unexposed window gets no paint events, so the repaint tests depend on this wait. A
        // fatal failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget()));
        // Lets the opening paints happen before the test begins.
        runMainLoopFor(0.03);
    }

    QWidget* widget() const { return window.nativeWidget(); }
    QPoint widgetPixel(Point windowPoint) const { return pixel(window.widgetPointFromWindowPoint(windowPoint)); }

    void press(Point windowPoint) { QTest::mousePress(widget(), Qt::LeftButton, {}, widgetPixel(windowPoint)); }
    void drag(Point windowPoint) { QTest::mouseMove(widget(), widgetPixel(windowPoint)); }
    void release(Point windowPoint) { QTest::mouseRelease(widget(), Qt::LeftButton, {}, widgetPixel(windowPoint)); }

    Window window;
    // Made per test and deleted with it (Qt leaves that to its caller).
    std::unique_ptr<QPointingDevice> touchScreenDevice { QTest::createTouchDevice() };
    // The raw pointer that QTest's touch calls take. It must be declared after its owner, since
    // members are initialised in order of declaration.
    QPointingDevice* touchScreen = touchScreenDevice.get();
};

}

TEST(WindowGeometry, OpensAtTwiceThePointSizeTurnedToLandscape)
{
    Window window;
    EXPECT_EQ(Rect(0, 0, 320, 480), window.bounds());
    // 320 x 480 points at 2 pixels each. Turning to landscape swaps the widget's sides but leaves
    // the window's bounds alone.
    EXPECT_EQ(QSize(640, 960), window.nativeWidget()->size());
    window.setStatusBarOrientation(3);
    EXPECT_EQ(3, window.statusBarOrientation());
    EXPECT_EQ(QSize(960, 640), window.nativeWidget()->size());
    EXPECT_EQ(Rect(0, 0, 320, 480), window.bounds()) << "views keep portrait coordinates";
}

TEST(WindowGeometry, MapsPortraitPointsToTheLandscapeScreen)
{
    Window window;
    window.setStatusBarOrientation(3);
    struct Case {
        Point portrait;
        Point widget;
    };
    // Window point (X, Y) = (y, 320 - x), at 2 pixels per point.
    const Case cases[] = {
        { { 0, 0 }, { 0, 640 } },
        { { 320, 0 }, { 0, 0 } },
        { { 0, 480 }, { 960, 640 } },
        { { 160, 214 }, { 428, 320 } },
        { { 10, 20 }, { 40, 620 } },
    };
    // For (160, 214) the landscape point is (214, 320 - 160) = (214, 160), doubled to (428, 320).
    // The corner cases tell a turn the right way from one the other way or a mirror image, and the
    // way back must return the starting point.
    for (const Case& c : cases) {
        Point widgetPoint = window.widgetPointFromWindowPoint(c.portrait);
        EXPECT_NEAR(c.widget.x, widgetPoint.x, 1e-3) << c.portrait.x << ", " << c.portrait.y;
        EXPECT_NEAR(c.widget.y, widgetPoint.y, 1e-3) << c.portrait.x << ", " << c.portrait.y;
        Point back = window.windowPointFromWidgetPoint(widgetPoint);
        EXPECT_NEAR(c.portrait.x, back.x, 1e-3);
        EXPECT_NEAR(c.portrait.y, back.y, 1e-3);
    }
}

TEST(WindowGeometry, KeepsTheAspectRatioWhenResized)
{
    Window window;
    window.setStatusBarOrientation(3);
    struct Case {
        QSize widget;
        Point portraitTopLeftAt;
        Point portraitBottomRightAt;
    };
    // The landscape screen is letterboxed, centred, at the largest scale that fits.
    const Case cases[] = {
        { { 1200, 640 }, { 120, 640 }, { 1080, 0 } },
        { { 480, 600 }, { 0, 460 }, { 480, 140 } },
        { { 960, 640 }, { 0, 640 }, { 960, 0 } },
    };
    for (const Case& c : cases) {
        // The same window goes through all the sizes, and the last one is its opening size again,
        // so a scale left over from an earlier resize would show.
        window.nativeWidget()->resize(c.widget);
        Point topLeft = window.widgetPointFromWindowPoint({ 0, 0 });
        Point bottomRight = window.widgetPointFromWindowPoint({ 320, 480 });
        EXPECT_NEAR(c.portraitTopLeftAt.x, topLeft.x, 1e-3) << c.widget.width() << "x" << c.widget.height();
        EXPECT_NEAR(c.portraitTopLeftAt.y, topLeft.y, 1e-3) << c.widget.width() << "x" << c.widget.height();
        EXPECT_NEAR(c.portraitBottomRightAt.x, bottomRight.x, 1e-3) << c.widget.width() << "x" << c.widget.height();
        EXPECT_NEAR(c.portraitBottomRightAt.y, bottomRight.y, 1e-3) << c.widget.width() << "x" << c.widget.height();
    }
}

TEST_F(LandscapeWindow, ShowsThePortraitTopLeftAtTheLandscapeBottomLeft)
{
    auto marker = std::make_shared<View>(Rect(0, 0, 40, 40));
    marker->setBackgroundColor({ 1, 0, 0, 1 });
    window.addSubview(marker);

    // At 1 pixel per point the marker covers x 0..40 and y 280..320 of the landscape picture. The
    // two black samples lie near other corners, which a wrong turn would colour red.
    const QImage snapshot = window.snapshot(1)->pixels();
    ASSERT_EQ(QSize(480, 320), snapshot.size());
    EXPECT_EQ(QColor(Qt::red), snapshot.pixelColor(10, 310));
    EXPECT_EQ(QColor(Qt::black), snapshot.pixelColor(10, 10));
    EXPECT_EQ(QColor(Qt::black), snapshot.pixelColor(470, 310));

    // The window on the screen shows the same.
    const QImage shown = widget()->grab().toImage();
    // The widget has 2 pixels per point, so the same three places are sampled at doubled
    // coordinates.
    ASSERT_EQ(QSize(960, 640), shown.size());
    EXPECT_EQ(QColor(Qt::red), shown.pixelColor(20, 620));
    EXPECT_EQ(QColor(Qt::black), shown.pixelColor(20, 20));
    EXPECT_EQ(QColor(Qt::black), shown.pixelColor(940, 620));
}

TEST_F(LandscapeWindow, SnapshotShowsAnimatedViewsWhereTheScreenHasThem)
{
    auto marker = std::make_shared<View>(Rect(0, 0, 40, 40));
    marker->setBackgroundColor({ 1, 0, 0, 1 });
    window.addSubview(marker);
    marker->animateFrame(Rect(280, 440, 40, 40), 5);
    // The main loop has not run since the animation began, so the marker is still shown at its
    // start. A snapshot drawn from the model frame would have it in the opposite corner and leave
    // this pixel black.
    EXPECT_EQ(QColor(Qt::red), window.snapshot(1)->pixels().pixelColor(10, 310));
}

TEST_F(LandscapeWindow, MouseDragReachesTheViewHitAtPressWithLocalCoordinates)
{
    auto parent = std::make_shared<View>(Rect(100, 100, 100, 60));
    parent->setTransform(AffineTransform::rotation(quarterTurn));
    auto target = std::make_shared<RecordingView>(Rect(10, 10, 40, 20));
    auto bystander = std::make_shared<RecordingView>(Rect(0, 0, 50, 50));
    window.addSubview(bystander);
    window.addSubview(parent);
    parent->addSubview(target);

    // Local points whose window points fall on whole widget pixels.
    const Point pressAt { 20, 10 };
    const Point dragTo { 30, 15 };
    // Outside the target, which is only 40 wide. The release must reach it all the same, because a
    // touch stays with the view it began on.
    const Point releaseAt { 60, 5 };
    press(target->convertPointToView(pressAt, nullptr));
    drag(target->convertPointToView(dragTo, nullptr));
    release(target->convertPointToView(releaseAt, nullptr));

    ASSERT_EQ(3u, target->delivered.size());
    EXPECT_TRUE(bystander->delivered.empty());
    const Touch::Phase phases[] = { Touch::Phase::Began, Touch::Phase::Moved, Touch::Phase::Ended };
    const Point locations[] = { pressAt, dragTo, releaseAt };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(phases[i], target->delivered[i].phase);
        // Locations must come back in the target's own coordinates, which means undoing the
        // landscape mapping, the parent's turn and the child's offset.
        EXPECT_NEAR(locations[i].x, target->delivered[i].location.x, 0.01);
        EXPECT_NEAR(locations[i].y, target->delivered[i].location.y, 0.01);
        EXPECT_EQ(target->delivered[0].touch, target->delivered[i].touch) << "one touch object per sequence";
    }
    // Strictly increasing: two events of one touch must not share a time.
    EXPECT_LT(target->delivered[0].timestamp, target->delivered[1].timestamp);
    EXPECT_LT(target->delivered[1].timestamp, target->delivered[2].timestamp);
}

TEST_F(LandscapeWindow, MouseMovesWithoutTheButtonAndOtherButtonsAreNoTouch)
{
    // Fills the window, so a touch made from any of the events below would be recorded.
    auto target = std::make_shared<RecordingView>(Rect(0, 0, 320, 480));
    window.addSubview(target);
    QPoint at = widgetPixel({ 100, 100 });
    // Built by hand so that it surely says no button is held: a move like this is hovering, not
    // dragging.
    QMouseEvent hover(QEvent::MouseMove, at, widget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget(), &hover);
    QTest::mousePress(widget(), Qt::RightButton, {}, at);
    QTest::mouseRelease(widget(), Qt::RightButton, {}, at);
    EXPECT_TRUE(target->delivered.empty());
}

TEST_F(LandscapeWindow, TouchNoViewTakesReachesTheViewController)
{
    RecordingController controller;
    window.addSubview(controller.view());
    // (100, 100) is the middle of this picture. An ImageView takes no touches, so the hit falls to
    // the controller's view behind it, which passes the touch on to the controller.
    auto picture = std::make_shared<ImageView>(Rect(50, 50, 100, 100));
    controller.view()->addSubview(picture);

    press({ 100, 100 });
    release({ 100, 100 });
    ASSERT_EQ(2u, controller.delivered.size());
    EXPECT_EQ(Touch::Phase::Began, controller.delivered[0].phase);
    EXPECT_EQ(Touch::Phase::Ended, controller.delivered[1].phase);
    EXPECT_NEAR(100, controller.delivered[0].location.x, 0.01);
}

TEST_F(LandscapeWindow, TouchScreenFingerIsDeliveredOnceAndOnlyTheFirstFingerIsFollowed)
{
    auto target = std::make_shared<RecordingView>(Rect(0, 0, 320, 480));
    window.addSubview(target);

    // Each statement sends one touch event, when the temporary sequence is destroyed at its end. A
    // finger that rests meanwhile is listed as stationary.
    QTest::touchEvent(widget(), touchScreen).press(0, widgetPixel({ 100, 100 }));
    QTest::touchEvent(widget(), touchScreen).stationary(0).press(1, widgetPixel({ 200, 200 }));
    QTest::touchEvent(widget(), touchScreen).move(0, widgetPixel({ 110, 100 })).move(1, widgetPixel({ 210, 200 }));
    // What Qt would make of the finger for mouse users must not count again.
    QPoint at = widgetPixel({ 110, 100 });
    // Marked as synthesized by Qt and coming from the touch screen, which sets it apart from a
    // press of a real mouse. It arrives while finger 0 is still down.
    QMouseEvent fromFinger(QEvent::MouseButtonPress, at, at, widget()->mapToGlobal(at), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier, Qt::MouseEventSynthesizedByQt, touchScreen);
    QApplication::sendEvent(widget(), &fromFinger);
    // Finger 0 lifts while finger 1 stays down. The second finger must not take over as a new
    // touch, nor may its own release be reported.
    QTest::touchEvent(widget(), touchScreen).release(0, widgetPixel({ 120, 100 })).stationary(1);
    QTest::touchEvent(widget(), touchScreen).release(1, widgetPixel({ 210, 200 }));
    // Nor when no finger is down any more.
    QApplication::sendEvent(widget(), &fromFinger);
    QMouseEvent fromFingerUp(QEvent::MouseButtonRelease, at, at, widget()->mapToGlobal(at), Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier, Qt::MouseEventSynthesizedByQt, touchScreen);
    QApplication::sendEvent(widget(), &fromFingerUp);
    runMainLoopFor(0.02);

    // One began, one moved and one ended, all from finger 0. The x of 100 and 120 confirm that
    // finger 1, at 200 and 210, was not followed.
    ASSERT_EQ(3u, target->delivered.size());
    EXPECT_EQ(Touch::Phase::Began, target->delivered[0].phase);
    EXPECT_EQ(Touch::Phase::Moved, target->delivered[1].phase);
    EXPECT_EQ(Touch::Phase::Ended, target->delivered[2].phase);
    EXPECT_NEAR(100, target->delivered[0].location.x, 0.01);
    EXPECT_NEAR(120, target->delivered[2].location.x, 0.01);
}

TEST_F(LandscapeWindow, LosingTheWindowCancelsTheTouch)
{
    auto target = std::make_shared<RecordingView>(Rect(0, 0, 320, 480));
    window.addSubview(target);
    press({ 100, 100 });
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(widget(), &deactivate);
    // The touch was already cancelled, so this release must not add an ended event after it: two
    // deliveries in all, began and cancelled.
    release({ 100, 100 });
    ASSERT_EQ(2u, target->delivered.size());
    EXPECT_EQ(Touch::Phase::Cancelled, target->delivered[1].phase);

    // A new touch can begin after a cancelled one. Its press and the touch screen's own cancel
    // event bring the count from 2 to 4.
    QTest::touchEvent(widget(), touchScreen).press(0, widgetPixel({ 100, 100 }));
    QTouchEvent cancel(QEvent::TouchCancel, touchScreen);
    QApplication::sendEvent(widget(), &cancel);
    ASSERT_EQ(4u, target->delivered.size());
    EXPECT_EQ(Touch::Phase::Cancelled, target->delivered[3].phase);
}

TEST_F(LandscapeWindow, ViewTakenOffDuringItsTouchStillGetsTheRest)
{
    // Overrides both methods so that it takes the touch itself. The count lives outside the view,
    // because the view is gone by the time it is read.
    struct EndCounting : View {
        using View::View;
        int* ends = nullptr;
        void touchesBegan(const TouchSet&) override { }
        void touchesEnded(const TouchSet&) override { ++*ends; }
    };
    int ends = 0;
    auto target = std::make_shared<EndCounting>(Rect(0, 0, 320, 480));
    target->ends = &ends;
    std::weak_ptr<View> watched = target;
    window.addSubview(target);
    press({ 100, 100 });
    // With the view off the window and the test's own pointer reset below, only the window's hold
    // for the running touch can keep it alive.
    target->removeFromSuperview();
    target.reset();
    // The window keeps the view alive until its touch is over.
    ASSERT_FALSE(watched.expired());
    release({ 100, 100 });
    EXPECT_EQ(1, ends);
    // Once the touch has ended the window must let go too, or every view removed during a touch
    // would stay in memory.
    EXPECT_TRUE(watched.expired());
}

TEST_F(LandscapeWindow, UnchangedValuesRepaintNothing)
{
    auto picture = std::make_shared<Image>(QImage(8, 8, QImage::Format_ARGB32), 1);
    auto view = std::make_shared<ImageView>(Rect(10, 10, 20, 20));
    view->setImage(picture);
    view->setBackgroundColor(Color::white());
    // A turn other than the identity, so that setting it again below compares real matrix values
    // and not just the default.
    view->setTransform(AffineTransform::rotation(0.5f));
    window.addSubview(view);
    runMainLoopFor(0.05);
    PaintCounter counter(widget());

    // Each setter from here on gets the value the view already has, and each must notice that and
    // ask for no repaint.
    view->setFrame(Rect(10, 10, 20, 20));
    view->setTransform(AffineTransform::rotation(0.5f));
    view->setAlpha(1);
    view->setHidden(false);
    view->setBackgroundColor(Color::white());
    view->setClipsToBounds(false);
    view->setImage(picture);
    // An animation to the present value has nothing to show, so it must not repaint at every tick
    // either.
    view->animateFrame(Rect(10, 10, 20, 20), 0.3);
    view->animateAlpha(1, 0.3);
    runMainLoopFor(0.1);
    EXPECT_EQ(0, counter.paints);

    // A change repaints, and only around the view.
    view->setBackgroundColor(Color::black());
    runMainLoopFor(0.05);
    EXPECT_GE(counter.paints, 1);
    // The view turned about (20, 20) reaches at most half its diagonal, about 14.1 points, so it
    // fits in the window's 0..40 square. In landscape, (40, 0) is that square's top left and (0,
    // 40) its bottom right.
    QRect around = QRect(widgetPixel({ 40, 0 }), widgetPixel({ 0, 40 })).normalized();
    EXPECT_TRUE(around.contains(counter.painted.boundingRect()))
        << counter.painted.boundingRect().x() << "," << counter.painted.boundingRect().y() << " "
        << counter.painted.boundingRect().width() << "x" << counter.painted.boundingRect().height();
}

TEST_F(LandscapeWindow, MovingAViewRepaintsWhereItWasAndWhereItGoes)
{
    auto view = std::make_shared<View>(Rect(10, 10, 20, 20));
    view->setBackgroundColor({ 1, 0, 0, 1 });
    window.addSubview(view);
    runMainLoopFor(0.05);
    PaintCounter counter(widget());
    view->setFrame(Rect(200, 300, 20, 20));
    runMainLoopFor(0.05);
    EXPECT_TRUE(counter.painted.contains(widgetPixel({ 20, 20 })));
    EXPECT_TRUE(counter.painted.contains(widgetPixel({ 210, 310 })));
    // Halfway between the old place and the new one. It lies inside the bounding box of both, so
    // repainting that one large box instead of two small areas would fail here.
    EXPECT_FALSE(counter.painted.contains(widgetPixel({ 100, 200 })));
    const QImage shown = widget()->grab().toImage();
    EXPECT_EQ(QColor(Qt::black), shown.pixelColor(widgetPixel({ 20, 20 })));
    EXPECT_EQ(QColor(Qt::red), shown.pixelColor(widgetPixel({ 210, 310 })));
}

// The platter and the record turn at every motion tick: only the circle they
// sweep may be repainted, not the whole window.
TEST_F(LandscapeWindow, TurningAViewRepaintsOnlyTheAreaItSweeps)
{
    auto view = std::make_shared<View>(Rect(100, 200, 40, 40));
    view->setBackgroundColor({ 1, 0, 0, 1 });
    window.addSubview(view);
    runMainLoopFor(0.05);
    PaintCounter counter(widget());
    view->setTransform(AffineTransform::rotation(0.3f));
    runMainLoopFor(0.05);
    ASSERT_GE(counter.paints, 1);
    // The turned square stays within its circumscribed circle about (120, 220).
    const float reach = 20 * std::sqrt(2.0f) + 1;
    QRect sweep = QRect(widgetPixel({ 120 + reach, 220 - reach }), widgetPixel({ 120 - reach, 220 + reach })).normalized();
    // Two pixels of slack on each side for rounding to whole pixels.
    EXPECT_TRUE(sweep.adjusted(-2, -2, 2, 2).contains(counter.painted.boundingRect()));
}

namespace {

// A red disc of `radius` pixels on a transparent square of `side` pixels.
std::shared_ptr<Image> discPicture(int side, int radius)
{
    QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the disc is drawn. The
    // transparent corners are what the tests below depend on.
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    // Painting must be over before the pixels are handed to the image.
    painter.end();
    // At 2 pixels per point a side of 80 pixels is 40 points, the size of the views below, and a
    // radius of 30 is 15 points.
    return std::make_shared<Image>(pixels, 2);
}

}

// A round picture turned about its centre reaches no further than its disc:
// the platter's and the record's repaints need not cover their corners.
TEST_F(LandscapeWindow, TurningARoundPictureRepaintsOnlyItsDisc)
{
    auto view = std::make_shared<ImageView>(Rect(100, 200, 40, 40));
    view->setImage(discPicture(80, 30));
    window.addSubview(view);
    runMainLoopFor(0.05);
    PaintCounter counter(widget());
    view->setTransform(AffineTransform::rotation(0.8f));
    runMainLoopFor(0.05);
    ASSERT_GE(counter.paints, 1);
    // The disc: 15 points about (120, 220), and a pixel for filtering.
    const float reach = 15 + 1;
    // With the slack added, the allowed area reaches about 17 points from the centre. The view's
    // own edge is 20 away and its turned corners up to 28.3, so repainting by the view's frame
    // would fail.
    QRect disc = QRect(widgetPixel({ 120 + reach, 220 - reach }), widgetPixel({ 120 - reach, 220 + reach })).normalized();
    EXPECT_TRUE(disc.adjusted(-2, -2, 2, 2).contains(counter.painted.boundingRect()));
}

// The old picture may reach further than the new one: both are repainted.
TEST_F(LandscapeWindow, ChangingAPictureRepaintsWhereTheOldOneReached)
{
    auto view = std::make_shared<ImageView>(Rect(100, 200, 40, 40));
    // This disc reaches 38 / 2 = 19 points from the centre, the new one 4 / 2 = 2. The point 18
    // away is thus inside the old picture and outside the new one.
    view->setImage(discPicture(80, 38));
    window.addSubview(view);
    runMainLoopFor(0.05);
    PaintCounter counter(widget());
    view->setImage(discPicture(80, 4));
    runMainLoopFor(0.05);
    // Near the old disc's edge, 18 points left of its centre.
    EXPECT_TRUE(counter.painted.contains(widgetPixel({ 102, 220 })));
    // The repaint must also have wiped the old disc there, leaving the window's black.
    EXPECT_EQ(QColor(Qt::black), widget()->grab().toImage().pixelColor(widgetPixel({ 102, 220 })));
}

TEST_F(LandscapeWindow, IdleAfterAnAnimationPaintsNothing)
{
    auto view = std::make_shared<View>(Rect(10, 10, 20, 20));
    view->setBackgroundColor({ 1, 0, 0, 1 });
    window.addSubview(view);
    PaintCounter counter(widget());
    view->animateAlpha(0.2f, 0.1);
    testsupport::waitUntil([&] { return !view->isAnimating(); }, testsupport::kGenerousDeadline, [] { runMainLoopFor(0.02); });
    // Lets the paint of the last animated value happen before the counter is reset, so that it is
    // not mistaken for painting while idle.
    runMainLoopFor(0.02);
    // At least two, because the view's first paint may be among those counted; a single one could
    // mean that the animation jumped to its end.
    EXPECT_GE(counter.paints, 2) << "the animation moves on screen";
    EXPECT_FALSE(view->isAnimating());
    counter.reset();
    runMainLoopFor(0.2);
    EXPECT_EQ(0, counter.paints);
}

TEST_F(LandscapeWindow, IsTheKeyWindowOnceShown)
{
    EXPECT_EQ(&window, Window::keyWindow());
    // The window is itself a view and counts as its own window. Views inside it find it through
    // their superviews and lose it as soon as they are taken off.
    EXPECT_EQ(&window, window.window());
    auto view = std::make_shared<View>();
    window.addSubview(view);
    EXPECT_EQ(&window, view->window());
    view->removeFromSuperview();
    EXPECT_EQ(nullptr, view->window());
}
