// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingView.h"

#include "platform/screen/services/Application.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/View.h"
#include "tests/support/Wait.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace platform;

namespace {

// Checks a tree of views without a window: converting points, hit testing, ownership between
// superviews and children, the responder chain, lazily loaded controller views, animation, and
// drawing into an image. Each test builds its own small tree, so nothing carries over from one to
// the next. Animated views have two sets of values: the model value changes at once, while the
// presentation value follows as the main loop runs, so tests that wait for movement must run that
// loop.
constexpr float quarterTurn = static_cast<float>(std::numbers::pi / 2);

// Compares x and y separately so that a failure names the coordinate. The tolerance is needed
// because a quarter turn held in a float has a cosine slightly off 0, which leaves small errors in
// turned points.
void expectNear(Point expected, Point actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

// Runs the main loop until `view` has arrived, within a generous limit, so
// that a slow (sanitised, loaded) machine still gets there.
void runUntilStill(const View& view)
{
    // Each round of waiting runs the main loop for 0.02 seconds, which gives the animation its
    // chance to advance. Callers still check the final values themselves.
    testsupport::waitUntil([&] { return !view.isAnimating(); }, testsupport::kGenerousDeadline, [] { runMainLoopFor(0.02); });
}

// A root with a parent turned a quarter turn clockwise about its centre and
// a child inside the parent.
struct RotatedScene {
    std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 320, 480));
    std::shared_ptr<View> parent = std::make_shared<View>(Rect(100, 100, 100, 60));
    std::shared_ptr<RecordingView> child = std::make_shared<RecordingView>(Rect(10, 10, 40, 20));

    RotatedScene()
    {
        // Unturned, the parent covers x 100..200 and y 100..160. Turned about (150, 130) it covers
        // x 120..180 and y 80..180, so a point such as (105, 105) lies only in the unturned area.
        parent->setTransform(AffineTransform::rotation(quarterTurn));
        root->addSubview(parent);
        parent->addSubview(child);
    }
};

}

TEST(ViewGeometry, ConvertsThroughFramesAndTransformsAboutTheCentre)
{
    RotatedScene scene;
    // The parent's centre (150, 130) stays put; its bounds' top-left corner
    // (0, 0), 50 left of and 30 above the centre, turns clockwise to 30 right
    // of and 50 above it.
    expectNear({ 180, 80 }, scene.parent->convertPointToView({ 0, 0 }, nullptr));
    // (50, 30) is half of 100 x 60, the point the turn leaves in place. The root sits at (0, 0)
    // without a transform, so naming it gives the same coordinates as passing nullptr.
    expectNear({ 150, 130 }, scene.parent->convertPointToView({ 50, 30 }, scene.root.get()));
    // The child's (0, 0) is (10, 10) in the parent.
    expectNear(scene.parent->convertPointToView({ 10, 10 }, nullptr), scene.child->convertPointToView({ 0, 0 }, nullptr));
    // There and back must give the starting point, which checks that the inverse undoes both the
    // child's offset and the parent's turn.
    Point inWindow = scene.child->convertPointToView({ 7, 3 }, nullptr);
    expectNear({ 7, 3 }, scene.child->convertPointFromView(inWindow, nullptr));
    // Conversion stops at the parent's own coordinates, so only the child's offset counts: (7, 3)
    // + (10, 10). The parent's turn must not enter.
    expectNear({ 17, 13 }, scene.child->convertPointToView({ 7, 3 }, scene.parent.get()));
}

TEST(ViewGeometry, TranslationEntriesMoveTheView)
{
    View view(Rect(10, 20, 30, 40));
    view.setTransform(AffineTransform::translation(5, -5));
    // The frame's origin plus the translation: 10 + 5 and 20 - 5.
    expectNear({ 15, 15 }, view.convertPointToView({ 0, 0 }, nullptr));
    // The transform is kept apart from the frame: moving a view this way leaves both its frame and
    // its bounds as they were set.
    EXPECT_EQ(Rect(10, 20, 30, 40), view.frame());
    EXPECT_EQ(Rect(0, 0, 30, 40), view.bounds());
}

TEST(ViewHitTesting, FindsTheTopmostViewThroughTransforms)
{
    RotatedScene scene;
    // Added after the child, so it lies above it. In the parent it covers 10..30 both ways, the
    // child x 10..50 and y 10..30. The child's (5, 5) is the parent's (15, 15), inside both; its
    // (35, 15) is (45, 25), inside the child alone.
    auto onTop = std::make_shared<View>(Rect(10, 10, 20, 20));
    scene.parent->addSubview(onTop);
    Point insideBoth = scene.child->convertPointToView({ 5, 5 }, nullptr);
    Point childOnly = scene.child->convertPointToView({ 35, 15 }, nullptr);
    EXPECT_EQ(onTop.get(), scene.root->hitTest(insideBoth));
    EXPECT_EQ(scene.child.get(), scene.root->hitTest(childOnly));
    // Where the unturned parent would have been, but the turned one is not.
    EXPECT_EQ(scene.root.get(), scene.root->hitTest({ 105, 105 }));
    // A point outside the root's own bounds hits nothing, not even the root.
    EXPECT_EQ(nullptr, scene.root->hitTest({ -1, 10 }));
}

TEST(ViewHitTesting, SkipsViewsThatTakeNoTouchesWithTheirChildren)
{
    // The lambdas below capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* what;
        void (*change)(View&);
    };
    const Case cases[] = {
        { "user interaction off", [](View& view) { view.setUserInteractionEnabled(false); } },
        { "hidden", [](View& view) { view.setHidden(true); } },
        { "nearly transparent", [](View& view) { view.setAlpha(0.005f); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the change to the parent would otherwise last into the
        // next one.
        RotatedScene scene;
        Point onChild = scene.child->convertPointToView({ 20, 10 }, nullptr);
        // Shows that the point reaches the child before the change, so the different result
        // afterwards can only come from the change.
        ASSERT_EQ(scene.child.get(), scene.root->hitTest(onChild));
        c.change(*scene.parent);
        // The root is hit, neither the parent nor its child: switching a view off for touches
        // takes its whole subtree out, though the child itself was not changed.
        EXPECT_EQ(scene.root.get(), scene.root->hitTest(onChild));
    }
}

TEST(ViewHitTesting, TriesChildrenOnlyInsideTheParentsBounds)
{
    auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
    auto parent = std::make_shared<View>(Rect(0, 0, 50, 50));
    // Covers 40..90 both ways while the parent ends at 50. (45, 45) is inside both; (70, 70) is
    // inside this view but outside its parent, so the search does not get down to it.
    auto overhanging = std::make_shared<View>(Rect(40, 40, 50, 50));
    root->addSubview(parent);
    parent->addSubview(overhanging);
    EXPECT_EQ(overhanging.get(), root->hitTest({ 45, 45 }));
    EXPECT_EQ(root.get(), root->hitTest({ 70, 70 }));
}

TEST(ViewHierarchy, AddsOnTopAndMovesBetweenSuperviews)
{
    auto first = std::make_shared<View>();
    auto second = std::make_shared<View>();
    auto child = std::make_shared<View>();
    auto other = std::make_shared<View>();
    first->addSubview(child);
    first->addSubview(other);
    // Adding a view that is already a child moves it to the top instead of listing it twice:
    // child, other becomes other, child.
    first->addSubview(child);
    ASSERT_EQ(2u, first->subviews().size());
    EXPECT_EQ(child, first->subviews().back());
    // Adding to a new superview also takes the view off the old one, so it has one superview at a
    // time.
    second->addSubview(child);
    EXPECT_EQ(1u, first->subviews().size());
    EXPECT_EQ(second.get(), child->superview());
    // A view cannot become its own ancestor.
    child->addSubview(second);
    // The child is inside `second`, so the call above must be ignored. Accepting it would make a
    // loop of views that own each other and are not freed.
    EXPECT_EQ(nullptr, second->superview());
    // Watches the child without keeping it alive. After the reset below, the list in `second`
    // holds the last strong reference, so removeFromSuperview has to cope with giving up the last
    // owner of the very view it runs on.
    std::weak_ptr<View> gone = child;
    child.reset();
    second->subviews().back()->removeFromSuperview();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(second->subviews().empty());
}

TEST(ViewHierarchy, ChildOutlivingItsSuperviewForgetsIt)
{
    auto child = std::make_shared<View>();
    {
        auto parent = std::make_shared<View>();
        parent->addSubview(child);
    }
    // The superview is cleared when the parent is destroyed; a stale pointer here would make the
    // removal below touch a dead object. With no superview, that removal does nothing.
    EXPECT_EQ(nullptr, child->superview());
    child->removeFromSuperview();
}

TEST(ViewResponders, UnhandledTouchesGoToTheControllerThenTheSuperview)
{
    auto root = std::make_shared<RecordingView>(Rect(0, 0, 320, 480));
    RecordingController controller;
    root->addSubview(controller.view());
    auto plain = std::make_shared<View>(Rect(10, 10, 10, 10));
    controller.view()->addSubview(plain);

    // The chain runs from the plain view to the controller's view, then to the controller, and
    // only then to the root. The controller sits between its view and that view's superview.
    EXPECT_EQ(controller.view().get(), plain->nextResponder());
    EXPECT_EQ(&controller, controller.view()->nextResponder());
    EXPECT_EQ(root.get(), controller.nextResponder());

    Touch touch({ 15, 15 }, 1.5);
    // Called on the view directly, without hit testing, so only the passing on of unhandled
    // touches is tested. The controller takes the touch, and the chain ends there before the root.
    plain->touchesBegan(TouchSet(&touch));
    ASSERT_EQ(1u, controller.delivered.size());
    expectNear({ 15, 15 }, controller.delivered[0].location);
    EXPECT_TRUE(root->delivered.empty());
}

TEST(ViewResponders, ViewOutlivingItsControllerPassesTouchesToItsSuperview)
{
    auto root = std::make_shared<RecordingView>(Rect(0, 0, 320, 480));
    std::shared_ptr<View> view;
    {
        RecordingController controller;
        view = controller.view();
        root->addSubview(view);
    }
    // The view is still held here and by the root after its controller is gone. It must skip the
    // dead controller and go straight to its superview.
    EXPECT_EQ(root.get(), view->nextResponder());
}

TEST(ViewController, LoadsItsViewOnceOnFirstUse)
{
    // Counts the calls and supplies a view itself, so the test can tell one load from several.
    struct Counting : ViewController {
        int loads = 0;
        int didLoads = 0;
        void loadView() override
        {
            ++loads;
            setView(std::make_shared<View>(Rect(0, 0, 100, 100)));
        }
        void viewDidLoad() override { ++didLoads; }
    } controller;
    // Asking whether the view is loaded must not load it; the first call of view() does that.
    EXPECT_FALSE(controller.isViewLoaded());
    View* first = controller.view().get();
    controller.view();
    EXPECT_EQ(first, controller.view().get());
    EXPECT_EQ(1, controller.loads);
    EXPECT_EQ(1, controller.didLoads);
    EXPECT_EQ(&controller, first->viewController());
}

TEST(ViewAnimations, ModelValueHoldsAtOnceAndPresentationArrivesAfterTheDuration)
{
    View view(Rect(0, 0, 10, 10));
    view.animateFrame(Rect(100, 50, 20, 20), 1);
    view.animateAlpha(0, 0.5);
    // The model value is the target at once, while the presentation still has the old values
    // because the main loop has not run yet.
    EXPECT_EQ(Rect(100, 50, 20, 20), view.frame());
    EXPECT_EQ(0.0f, view.alpha());
    EXPECT_EQ(Rect(0, 0, 10, 10), view.presentationFrame());
    EXPECT_EQ(1.0f, view.presentationAlpha());
    EXPECT_TRUE(view.isAnimating());

    // Partway there, the screen shows a frame between the two.
    runMainLoopFor(0.1);
    Rect partway = view.presentationFrame();
    // Only the bounds are checked, since a busy machine may run the loop for longer than the 0.1
    // seconds asked.
    EXPECT_GT(partway.x(), 0);
    EXPECT_LT(partway.x(), 100);

    runUntilStill(view);
    EXPECT_EQ(Rect(100, 50, 20, 20), view.presentationFrame());
    EXPECT_EQ(0.0f, view.presentationAlpha());
    EXPECT_FALSE(view.isAnimating());
}

TEST(ViewAnimations, SettingTheValueDirectlyEndsTheAnimationAtOnce)
{
    View view(Rect(0, 0, 10, 10));
    // Five seconds is long enough that the animation cannot have ended by itself before the
    // checks.
    view.animateFrame(Rect(100, 0, 10, 10), 5);
    view.setFrame(Rect(30, 0, 10, 10));
    EXPECT_EQ(Rect(30, 0, 10, 10), view.presentationFrame());
    EXPECT_FALSE(view.isAnimating());
    // No duration is no animation.
    view.animateAlpha(0.5f, 0);
    EXPECT_EQ(0.5f, view.presentationAlpha());
    EXPECT_FALSE(view.isAnimating());
}

TEST(ViewAnimations, ANewAnimationStartsFromWhereTheScreenIs)
{
    View view(Rect(0, 0, 10, 10));
    view.animateFrame(Rect(100, 0, 10, 10), 0.2);
    runMainLoopFor(0.1);
    float reached = view.presentationFrame().x();
    view.animateFrame(Rect(0, 0, 10, 10), 0.2);
    // The main loop does not run between the two readings, so they must be exactly equal; a jump
    // to the first animation's target or start would show here.
    EXPECT_EQ(reached, view.presentationFrame().x());
    runUntilStill(view);
    EXPECT_EQ(Rect(0, 0, 10, 10), view.presentationFrame());
}

TEST(ViewAnimations, AnimatedViewDestroyedMidwayStopsCleanly)
{
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    view->animateFrame(Rect(100, 0, 10, 10), 0.2);
    view.reset();
    // Gives a tick still pending for the dead view its chance to run. There is nothing to compare:
    // the test passes if the loop runs without a crash.
    runMainLoopFor(0.05);
}

TEST(ViewRendering, DrawsATurnedPictureTurnedClockwise)
{
    // A picture red on its left half and blue on its right: turned a quarter
    // turn clockwise, the red half is on top.
    QImage pixels(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            pixels.setPixelColor(x, y, x < 10 ? Qt::red : Qt::blue);
    auto container = std::make_shared<View>(Rect(0, 0, 40, 40));
    container->setBackgroundColor(Color::white());
    auto picture = std::make_shared<ImageView>(std::make_shared<Image>(pixels, 1));
    // Centred on (20, 20), the turn's fixed point, so 20 x 10 becomes 10 x 20 about the same
    // centre.
    picture->setFrame(Rect(10, 15, 20, 10));
    picture->setTransform(AffineTransform::rotation(quarterTurn));
    container->addSubview(picture);

    auto rendered = renderViewToImage(*container, { 40, 40 }, 2);
    ASSERT_NE(nullptr, rendered);
    const QImage& result = rendered->pixels();
    ASSERT_EQ(QSize(80, 80), result.size());
    EXPECT_EQ(Size({ 40, 40 }), rendered->size());
    // The turned picture spans x 15..25 and y 10..30 points.
    EXPECT_EQ(QColor(Qt::red), result.pixelColor(40, 28));
    // Samples are in pixels at 2 per point: (40, 28) and (40, 52) are points (20, 14) and (20,
    // 26), on either side of the centre. The white sample at (22, 40) is point (11, 20), which the
    // picture would cover if it were not turned.
    EXPECT_EQ(QColor(Qt::blue), result.pixelColor(40, 52));
    EXPECT_EQ(QColor(Qt::white), result.pixelColor(22, 40));
    EXPECT_EQ(QColor(Qt::white), result.pixelColor(40, 10));
}

TEST(ViewRendering, AppliesAlphaClipAndHiddenToTheTree)
{
    auto root = std::make_shared<View>(Rect(0, 0, 20, 20));
    auto clipping = std::make_shared<View>(Rect(0, 0, 10, 10));
    clipping->setClipsToBounds(true);
    auto overhanging = std::make_shared<View>(Rect(5, 5, 10, 10));
    overhanging->setBackgroundColor(Color::black());
    auto hidden = std::make_shared<View>(Rect(10, 10, 10, 10));
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);
    auto faint = std::make_shared<View>(Rect(0, 10, 10, 10));
    faint->setBackgroundColor(Color::black());
    faint->setAlpha(0.5f);
    root->addSubview(clipping);
    clipping->addSubview(overhanging);
    root->addSubview(hidden);
    root->addSubview(faint);

    // Held by value, because the rendered image's pointer is a temporary that ends with this
    // statement. The root has no background, so an alpha of 0 means that nothing was drawn there.
    const QImage pixels = renderViewToImage(*root, { 20, 20 })->pixels();
    EXPECT_EQ(255, pixels.pixelColor(7, 7).alpha());
    // The overhanging view covers 5..15, its clipping parent 0..10: (7, 7) is inside both, (12, 7)
    // only inside the child.
    EXPECT_EQ(0, pixels.pixelColor(12, 7).alpha()) << "cut off at the clipping parent's bounds";
    EXPECT_EQ(0, pixels.pixelColor(15, 15).alpha()) << "hidden";
    // Half of 255 is 127.5, so the tolerance allows for rounding either way.
    EXPECT_NEAR(128, pixels.pixelColor(3, 15).alpha(), 2) << "half transparent";
}

TEST(ImageView, TakesNoTouchesAndWithoutAPictureDrawsNothing)
{
    ImageView empty(Rect(0, 0, 10, 10));
    EXPECT_FALSE(empty.isUserInteractionEnabled());
    EXPECT_EQ(nullptr, empty.image());
    const QImage pixels = renderViewToImage(empty, { 10, 10 })->pixels();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(0, pixels.pixelColor(x, y).alpha());
    // The null pointer is typed so that the constructor taking an image is chosen. Without an
    // image there is no size to take over, and the frame stays empty.
    ImageView none(std::shared_ptr<Image> {});
    EXPECT_EQ(Rect(), none.frame());
}
