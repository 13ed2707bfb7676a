// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/MotionViews.h"

#include "motion/MotionDisplay.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/View.h"
#include "tests/motion/RecordingPlayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives MotionViews with plain views in place of the deck's images and checks the transforms they
// end with. In the first test a speed handler, ticked by hand, reports to the display, and queued
// main-thread requests are run before the transforms are read. The second test calls the display
// directly with two images left out.
class DeckMotionViews : public testing::Test {
protected:
    // Runs requests a test left queued, so that none is carried over into the next one.
    void TearDown() override { platform::runPendingMainThreadRequests(); }

    std::shared_ptr<platform::View> platter = std::make_shared<platform::View>(platform::Rect(28, 82, 264, 264));
    std::shared_ptr<platform::View> record = std::make_shared<platform::View>(platform::Rect(28, 82, 264, 264));
    std::shared_ptr<platform::View> pickup = std::make_shared<platform::View>(platform::Rect(230, 40, 60, 300));
    std::shared_ptr<TTSpeedHandler> handler = TTSpeedHandler::createWithoutMotionThread();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
};

TEST_F(DeckMotionViews, TurnTheImagesAsTheSpeedHandlerShowsThem)
{
    MotionViews views(platter.get(), record.get(), pickup.get());
    handler->setDisplay(&views);
    player->setPosition(0.5f);
    handler->setPlayerDelegate(player);
    handler->setTurntableSpins(true);
    handler->setTurntableTouchSpeed(0.3f);
    for (int i = 0; i < 4; ++i)
        handler->tick();
    platform::runPendingMainThreadRequests();

    EXPECT_EQ(record->transform(), motion::rotationForDegrees(handler->vinylAngle()));
    EXPECT_EQ(platter->transform(), motion::rotationForDegrees(handler->turntableAngle()));
    // Without this, the two comparisons above would also hold if nothing had turned at all.
    EXPECT_FALSE(platter->transform().isIdentity());
    EXPECT_EQ(pickup->transform(), motion::pickupTransform(0.5f));
    // Position 0.5 puts the arm at 26 degrees, halfway from 16 to 36, and these are the shifts for
    // that angle.
    EXPECT_NEAR(pickup->transform().tx, 7.6, 0.05);
    EXPECT_NEAR(pickup->transform().ty, -30.0, 0.05);
    // The handler belongs to the fixture and outlives views, so it has to let go of the display
    // before this body ends.
    handler->setDisplay(nullptr);
}

TEST_F(DeckMotionViews, LeaveOutAMissingImage)
{
    MotionViews views(platter.get(), nullptr, nullptr);
    // The calls for the missing images come first, so the platter's turn also shows that they did
    // no harm.
    views.showVinylAngle(90);
    views.showPickupPosition(1);
    views.showTurntableAngle(45);
    EXPECT_EQ(platter->transform(), motion::rotationForDegrees(45));
    EXPECT_TRUE(record->transform().isIdentity());
    EXPECT_TRUE(pickup->transform().isIdentity());
}

}
