// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTEffectsView.h"

#include "audio/TTAudioPlayer.h"
#include "controls/TTEffectsButton.h"
#include "audio/TTLowPassFilter.h"
#include "controls/TTFilterCurve.h"
#include "controls/TTKnob.h"
#include "platform/screen/CurveView.h"
#include "platform/screen/services/Application.h"
#include "tests/controls/ControlTestSupport.h"
#include "tests/controls/LoadedRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using controls_test::Finger;
using controls_test::TestPictures;

// Drives the effects panel through its button, knobs and response curve and compares them with the
// player bound by setPlayer. EffectsPanel covers a panel that has no player or whose player has
// gone. EffectsPanelOnAPlayer adds a loaded record, so that a finger on a control can be followed
// into the player's cutoff, resonance and effects switch. Binding reads the player's settings into
// the controls, which is why a test that starts from a given setting applies it to the player
// first. The trace tests turn curve points back into decibels and fractions of the width to
// compare them with the filter.
constexpr platform::Rect restingFrame { 0, 50, 320, 430 };

class EffectsPanel : public ::testing::Test {
protected:
    TestPictures pictures;
    TTEffectsView panel { restingFrame };
};

TEST_F(EffectsPanel, BuildsTheBackgroundButtonKnobsAndTraceInOrder)
{
    const auto& children = panel.view()->subviews();
    // Fatal on purpose: with fewer children the indexing below would read past the end.
    ASSERT_EQ(children.size(), 5u);
    auto background = std::dynamic_pointer_cast<platform::ImageView>(children[0]);
    ASSERT_TRUE(background);
    EXPECT_TRUE(TestPictures::shows(*background, "effectsview"));
    platform::Size size = TestPictures::sizeOf("effectsview");
    // The background is expected at its picture's own size, whatever the size of the panel's
    // frame.
    EXPECT_EQ(background->frame(), platform::Rect(0, 0, size.width, size.height));
    EXPECT_EQ(children[1], panel.effectsOn());
    EXPECT_EQ(children[2], panel.cutoffKnob());
    EXPECT_EQ(children[3], panel.resonanceKnob());
    EXPECT_EQ(children[4], panel.responseCurve());

    EXPECT_EQ(panel.cutoffKnob()->frame(), platform::Rect(200, 60, 64, 64));
    EXPECT_EQ(panel.resonanceKnob()->frame(), platform::Rect(200, 134, 64, 64));
    // The tag tells the panel which knob is reporting: 1 sets the cutoff and 2 the resonance.
    EXPECT_EQ(panel.cutoffKnob()->tag(), 1);
    EXPECT_EQ(panel.resonanceKnob()->tag(), 2);
    EXPECT_EQ(panel.effectsOn()->frame(), platform::Rect(272, 148, 32, 32));
    EXPECT_TRUE(TestPictures::shows(*panel.effectsOn(), "effects_off"));
}

TEST_F(EffectsPanel, SlidesInFromOnePanelHeightBelow)
{
    const std::shared_ptr<platform::View>& view = panel.view();
    EXPECT_EQ(view->frame(), restingFrame);
    // One panel height below the resting place is 50 + 430 = 480. frame() already gives the
    // resting place while presentationFrame() gives where the slide has got to.
    EXPECT_EQ(view->presentationFrame(), platform::Rect(0, 480, 320, 430));
    EXPECT_TRUE(view->isAnimating());
    platform::runMainLoopFor(0.6);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->presentationFrame(), restingFrame);
}

TEST_F(EffectsPanel, UntilBoundTheButtonTalksToThePanel)
{
    // The cast selects the panel's TTEffectsDelegate base, so that both sides compare a pointer to
    // the same subobject.
    EXPECT_EQ(panel.effectsOn()->delegate().get(), static_cast<TTEffectsDelegate*>(&panel));
    Finger(*panel.effectsOn()).began({ 16, 16 });
    EXPECT_TRUE(TestPictures::shows(*panel.effectsOn(), "effects_on"));
}

TEST_F(EffectsPanel, WithoutAPlayerTheKnobsGoToZeroAndTheButtonHasNoReceiver)
{
    // The cutoff knob and the button are moved off their rest state first, so that the zero and
    // the off picture below prove a reset.
    panel.cutoffKnob()->setKnobValue(0.6f);
    panel.effectsOn()->setEffects(true);
    panel.setPlayer(nullptr);
    EXPECT_EQ(panel.cutoffKnob()->knobValue(), 0);
    EXPECT_EQ(panel.resonanceKnob()->knobValue(), 0);
    EXPECT_FALSE(panel.effectsOn()->delegate());
    EXPECT_FALSE(panel.effectsOn()->effects());
    EXPECT_TRUE(TestPictures::shows(*panel.effectsOn(), "effects_off"));

    // Knob moves change only the knobs; the button only its picture.
    Finger finger(*panel.cutoffKnob());
    finger.began({ 32, 32 });
    finger.moved({ 32, 7 });
    // A full turn takes 125 points, so 25 points toward smaller y add 25 / 125 = 0.2 to the zero
    // set above.
    EXPECT_NEAR(panel.cutoffKnob()->knobValue(), 0.2f, 1e-5);
    Finger(*panel.effectsOn()).began({ 16, 16 });
    EXPECT_TRUE(TestPictures::shows(*panel.effectsOn(), "effects_on"));
}

TEST_F(EffectsPanel, ClosingTakesTheControlsOffItsView)
{
    // Both variables start with the fixture panel's objects and are given the second panel's
    // inside the block. The view is held by a shared_ptr so that it outlives its panel; the knob
    // is held weakly so that the test does not keep it alive itself.
    std::shared_ptr<platform::View> view = panel.view();
    std::weak_ptr<TTKnob> knob = panel.cutoffKnob();
    {
        TTEffectsView other { restingFrame };
        view = other.view();
        knob = other.cutoffKnob();
    }
    // The view still exists here, so the knob can have expired only if the closing panel took it
    // out of the view.
    EXPECT_TRUE(knob.expired());
    // The background, which names the knobs, is the view's own.
    EXPECT_EQ(view->subviews().size(), 1u);
}

TEST_F(EffectsPanel, APlayerReleasedUnderAnOpenPanelIsReachedNoMore)
{
    fixtures::TemporaryDirectory directory;
    // Nothing here writes the file; the test needs just a player object that it can release.
    std::shared_ptr<TTAudioPlayer> player = TTAudioPlayer::create(directory.file("none.wav").string());
    panel.setPlayer(player);
    // The test gives up its ownership while the panel stays open. Both the panel and the button
    // must then read as having no player, which they could not if either kept it alive.
    player.reset();
    EXPECT_FALSE(panel.audioPlayer());
    EXPECT_FALSE(panel.effectsOn()->delegate());
    Finger finger(*panel.cutoffKnob());
    finger.began({ 32, 32 });
    finger.moved({ 32, 7 });
    Finger(*panel.effectsOn()).began({ 16, 16 });
    EXPECT_TRUE(panel.effectsOn()->effects());
}

class EffectsPanelOnAPlayer : public EffectsPanel {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a record
    // that did not load.
    void SetUp() override { ASSERT_TRUE(record.loaded); }

    // As a member of the derived fixture this is destroyed before the panel, so the panel outlives
    // the record when a test ends.
    controls_test::LoadedRecord record;
};

TEST_F(EffectsPanelOnAPlayer, ReadsTheFreshlyLoadedFilterBack)
{
    ASSERT_FALSE(record.player->areEffectsOn());
    panel.setPlayer(record.player);
    EXPECT_NEAR(panel.cutoffKnob()->knobValue(), 0.9945578f, 1e-6);
    EXPECT_FLOAT_EQ(panel.resonanceKnob()->knobValue(), 0.5f);
    // About 278.5 and 140 degrees.
    EXPECT_EQ(panel.cutoffKnob()->knobImage()->transform(),
        platform::AffineTransform::rotation(static_cast<float>(panel.cutoffKnob()->knobValue() * 4.886921905584122)));
    // 4.886921905584122 is 280 degrees in radians, the meter's whole turn, so the resonance of 0.5
    // stands at 140 degrees.
    EXPECT_EQ(panel.resonanceKnob()->knobImage()->transform(),
        platform::AffineTransform::rotation(static_cast<float>(0.5 * 4.886921905584122)));
    EXPECT_FALSE(panel.effectsOn()->effects());
    EXPECT_TRUE(TestPictures::shows(*panel.effectsOn(), "effects_off"));
    EXPECT_EQ(panel.effectsOn()->delegate(), record.player);
    // Copying the state into the button must leave the player's filter as it was.
    EXPECT_FALSE(record.player->areEffectsOn());
    EXPECT_EQ(panel.audioPlayer(), record.player);
}

TEST_F(EffectsPanelOnAPlayer, ShowsAFilterThatIsOnAndSendsItBack)
{
    record.player->setEffects(true);
    panel.setPlayer(record.player);
    EXPECT_TRUE(panel.effectsOn()->effects());
    EXPECT_TRUE(TestPictures::shows(*panel.effectsOn(), "effects_on"));
    EXPECT_TRUE(record.player->areEffectsOn());
}

TEST_F(EffectsPanelOnAPlayer, TheButtonSwitchesThePlayersFilter)
{
    panel.setPlayer(record.player);
    Finger finger(*panel.effectsOn());
    finger.began({ 16, 16 });
    EXPECT_TRUE(record.player->areEffectsOn());
    // The switch happens when the finger goes down. If lifting flipped it too, the second touch
    // would turn the filter on again and not off.
    finger.ended({ 16, 16 });
    finger.began({ 16, 16 });
    EXPECT_FALSE(record.player->areEffectsOn());
}

TEST_F(EffectsPanelOnAPlayer, TheKnobsSetCutoffAndResonance)
{
    panel.setPlayer(record.player);
    Finger cutoff(*panel.cutoffKnob());
    cutoff.began({ 32, 32 });
    // 62.5 points toward larger y: down by 0.5.
    cutoff.moved({ 32, 94.5f });
    EXPECT_NEAR(panel.cutoffKnob()->knobValue(), 0.4945578f, 1e-5);
    EXPECT_NEAR(record.player->cutoff(), panel.cutoffKnob()->knobValue(), 1e-5);

    Finger resonance(*panel.resonanceKnob());
    resonance.began({ 32, 32 });
    // 232 points would add 232 / 125 = 1.856 to the 0.5 read from the player, so the knob stops at
    // 1.
    resonance.moved({ 32, -200 });
    EXPECT_EQ(panel.resonanceKnob()->knobValue(), 1);
    EXPECT_FLOAT_EQ(record.player->resonance(), 1);
    // At the limit every further move still reaches the player.
    record.player->setResonance(0.25f);
    // The player was set to 0.25 without the knob knowing. The knob's value does not change with
    // this move, so reading 1 from the player proves that the move was sent.
    resonance.moved({ 32, -210 });
    EXPECT_FLOAT_EQ(record.player->resonance(), 1);
}

TEST_F(EffectsPanelOnAPlayer, AKnobWithAnotherTagReachesNothing)
{
    panel.setPlayer(record.player);
    float cutoff = record.player->cutoff();
    float resonance = record.player->resonance();
    for (int32_t tag : { 0, 3, -1 }) {
        auto knob = std::make_shared<TTKnob>(platform::Rect(0, 0, 64, 64));
        // The knob reports to the panel although it is not one of the panel's own, so its tag
        // alone decides what happens to the report.
        knob->setupWithDelegate(&panel, tag);
        Finger finger(*knob);
        finger.began({ 32, 32 });
        finger.moved({ 32, 0 });
        // The drag did turn this knob, by 32 / 125 = 0.256, so the unchanged player below is not
        // the result of a drag that failed.
        EXPECT_GT(knob->knobValue(), 0) << tag;
    }
    EXPECT_EQ(record.player->cutoff(), cutoff);
    EXPECT_EQ(record.player->resonance(), resonance);
}

TEST_F(EffectsPanelOnAPlayer, TheNextOpeningReadsTheSettingsBack)
{
    panel.setPlayer(record.player);
    record.player->setCutoff(0.25f);
    record.player->setResonance(0.75f);
    record.player->setEffects(true);
    // The settings were changed on the player and not through the first panel, so the second panel
    // can have them only from the player.
    TTEffectsView reopened { restingFrame };
    reopened.setPlayer(record.player);
    EXPECT_NEAR(reopened.cutoffKnob()->knobValue(), 0.25f, 1e-5);
    EXPECT_NEAR(reopened.resonanceKnob()->knobValue(), 0.75f, 1e-5);
    EXPECT_TRUE(reopened.effectsOn()->effects());
}


}

namespace {

// Where the trace of `points` first falls `below` dB under its level at the
// lowest frequency, as a fraction of the display's width; 1 when it never does.
float whereItFalls(const std::vector<platform::Point>& points, double below, float height)
{
    // The display's height spans topDecibels at y = 0 to bottomDecibels at the lower edge. If it
    // were 100 points high for 40 dB, a fall of 6 dB would be 15 points.
    const double pointsPerDecibel = height / (filter_curve::topDecibels - filter_curve::bottomDecibels);
    for (const platform::Point& point : points) {
        // y grows downward, so a weaker level has a larger y. The first match is the lowest
        // frequency because the points run from left to right.
        if (point.y > points.front().y + below * pointsPerDecibel)
            return point.x / 354;
    }
    return 1;
}

TEST_F(EffectsPanelOnAPlayer, TheDisplayTracesTheFilterForTheKnobsAndFollowsThem)
{
    panel.setPlayer(record.player);
    // A reference to the panel's own curve, so the points read after a finger move are the new
    // ones.
    const platform::CurveView& curve = *panel.responseCurve();
    ASSERT_FALSE(curve.points().empty());
    const float height = curve.bounds().height();
    // At the lowest frequency the filter passes the music unchanged: 0 dB.
    const double gainAtStart = filter_curve::topDecibels - curve.points().front().y / height * (filter_curve::topDecibels - filter_curve::bottomDecibels);
    EXPECT_NEAR(gainAtStart, 0, 0.05);
    // The knob at 0.9946 puts the cutoff at 11025 Hz: the filter falls 6 dB
    // near it.
    const float atStart = whereItFalls(curve.points(), 6, height);
    // The tolerance is 0.08 of the display's width, since the 6 dB fall lies near the cutoff and
    // not exactly on it.
    EXPECT_NEAR(atStart, filter_curve::positionOfFrequency(11025), 0.08);

    // Turning the cutoff knob down moves the fall to the left.
    Finger finger(*panel.cutoffKnob());
    finger.began({ 32, 32 });
    // 100 points toward larger y take off 0.8, which leaves the knob at about 0.1946.
    finger.moved({ 32, 132 });
    const float lowered = whereItFalls(curve.points(), 6, height);
    EXPECT_LT(lowered, atStart - 0.1f);
    // The expected place comes from the knob's new value through the filter's own mapping, so the
    // trace and the filter have to agree.
    const double cutoff = TTLowPassFilter::cutoffForKnob(panel.cutoffKnob()->knobValue(), 44100);
    EXPECT_NEAR(lowered, filter_curve::positionOfFrequency(cutoff), 0.08);

    // Turning the resonance up raises the peak at the cutoff.
    auto highest = [&] {
        // Starts at the bottom edge and keeps the smallest y, which is the highest point of the
        // trace.
        float top = height;
        for (const platform::Point& point : curve.points())
            top = std::min(top, point.y);
        return top;
    };
    const float peakBefore = highest();
    Finger resonance(*panel.resonanceKnob());
    resonance.began({ 32, 32 });
    // 32 points add 0.256, which takes the resonance from 0.5 to about 0.756 while the cutoff
    // stays lowered.
    resonance.moved({ 32, 0 });
    EXPECT_LT(highest(), peakBefore - 5) << "a higher peak is nearer the top";
}

TEST_F(EffectsPanel, WithoutAPlayerTheDisplayShowsNoTrace)
{
    panel.setPlayer(nullptr);
    // No player gives an empty list of points, not a flat line at 0 dB.
    EXPECT_TRUE(panel.responseCurve()->points().empty());
}

}
