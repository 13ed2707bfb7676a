// SPDX-License-Identifier: GPL-3.0-or-later
// The effects panel and the scratch pad as a person uses them, headless:
// synthetic mouse input on the real window opens each from the tab bar,
// turns the cutoff knob, switches the filter and scratches on the pad, and
// the capture sink hears what a sound card would play.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "controls/TTEffectsButton.h"
#include "controls/TTEffectsView.h"
#include "controls/TTKnob.h"
#include "controls/TTScratchView.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelViewController.h"
#include "deck/MotionViews.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/TableView.h"
#include "tests/deck/DeckTestSupport.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using platform::Point;

namespace {

constexpr const char* noiseRecord = "Bright Noise.wav";
constexpr int sampleRate = 44100;
// Long enough to play through the whole test at normal speed and above.
constexpr int64_t noiseFrames = 90LL * sampleRate;

// White noise: as much energy near the top of the band as at its foot, so
// that a low-pass filter is plain to measure.
std::vector<int16_t> whiteNoise(int64_t frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames * 2));
    uint32_t state = 0x2545F491;
    for (int16_t& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(static_cast<int32_t>(state >> 16) % 16001 - 8000);
    }
    return samples;
}

std::vector<Point> repeated(Point step, int times)
{
    return std::vector<Point>(static_cast<size_t>(times), step);
}

struct Loudness {
    double energy { 0 };
    // The energy of the sample-to-sample differences against the energy:
    // about 2 for white noise, near 0 for sound with no high frequencies.
    double highShare { 0 };
};

Loudness loudness(const std::vector<int16_t>& heard, int64_t fromFrame, int64_t frames)
{
    double energy = 0;
    double differences = 0;
    for (int64_t frame = fromFrame + 1; frame < fromFrame + frames; ++frame) {
        for (int channel = 0; channel < 2; ++channel) {
            double sample = heard[frame * 2 + channel];
            double step = sample - heard[(frame - 1) * 2 + channel];
            energy += sample * sample;
            differences += step * step;
        }
    }
    return { energy, energy > 0 ? differences / energy : 0 };
}

class PanelsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture = platform::useCaptureSink({ .sampleRate = 0, .realTimeClock = true });
        deck = std::make_unique<Deck>(TTSpeedHandler::create());
    }

    void TearDown() override
    {
        deck.reset();
        platform::AudioOutput::useDeviceSink();
    }

    GyrelViewController& controller() { return deck->controller(); }

    void tapTab(int32_t tag)
    {
        const auto& tabBar = controller().outlets().tabBar;
        if (platform::TabBarItem* item = tabBar->itemWithTag(tag))
            deck->tap(Deck::landscapeFromPortrait(tabBar->convertPointToView(tabBar->frameOfItem(*item).center(), nullptr)));
        else
            ADD_FAILURE() << "no tab item tagged " << tag;
    }

    // The landscape screen point of `point` in `view`'s own coordinates.
    static Point onScreen(const platform::View& view, Point point)
    {
        return Deck::landscapeFromPortrait(view.convertPointToView(point, nullptr));
    }

    // Plays the noise record with the motor on, as picked from the list.
    void playNoise()
    {
        ASSERT_TRUE(fixtures::writeSoundFile(deck->music().file(noiseRecord), SF_FORMAT_WAV | SF_FORMAT_PCM_16, sampleRate, 2, whiteNoise(noiseFrames)));
        tapTab(GyrelViewController::recordsTab);
        ASSERT_TRUE(Deck::waitUntil([&] { return controller().filePicker() != nullptr; })) << "the record list opens";
        TTFilePicker& picker = *controller().filePicker();
        platform::TableView& table = *picker.view();
        int row = -1;
        for (int i = 0; i < table.numberOfRows(); ++i) {
            if (picker.tableViewCellForRowAtIndexPath(table, { 0, i })->text() == noiseRecord)
                row = i;
        }
        ASSERT_GE(row, 0) << "the noise record is listed";
        deck->tap(onScreen(table, table.centerOfRow(row)));
        Deck::settle();
        ASSERT_TRUE(controller().audioPlayer()) << "the record is loaded";

        deck->tap(deck->landscapeCenterOf(*deck->interface().startButton));
        ASSERT_TRUE(deck->speedHandler().isSpinning());
        // The queue starts with silence; then the noise is heard.
        ASSERT_TRUE(Deck::waitUntil([&] {
            std::vector<int16_t> heard = capture->recorded();
            int64_t frames = static_cast<int64_t>(heard.size() / 2);
            return frames > sampleRate && loudness(heard, frames - sampleRate / 10, sampleRate / 10).energy > 0;
        })) << "the record plays";
    }

    // Half a second of what is played after a second of sound from now,
    // when the buffers queued before now have been played. Silence is left
    // out of the count: it is where a loaded machine's output fell behind,
    // and holds nothing of the record.
    Loudness listen()
    {
        const int64_t settled = sampleRate;
        const int64_t frames = sampleRate / 2;
        capture->clearRecorded();
        std::vector<int16_t> played;
        EXPECT_TRUE(Deck::waitUntil([&] {
            played = withoutSilentFrames(capture->recorded());
            return static_cast<int64_t>(played.size() / 2) >= settled + frames;
        }));
        if (static_cast<int64_t>(played.size() / 2) < settled + frames)
            return {};
        return loudness(played, settled, frames);
    }

    // Presses at `from`, moves by each of `steps` (landscape points) in turn
    // and lifts the finger where it ended.
    void drag(Point from, const std::vector<Point>& steps, const std::function<void()>& afterEachMove = [] { })
    {
        deck->press(from);
        Point at = from;
        for (Point step : steps) {
            Deck::settle(0.01);
            at = { at.x + step.x, at.y + step.y };
            deck->moveTo(at);
            afterEachMove();
        }
        deck->release(at);
        Deck::settle();
    }

    void expectDeckImagesBack()
    {
        const auto& outlets = controller().outlets();
        const MotionViews* views = controller().motionViews();
        ASSERT_NE(views, nullptr);
        EXPECT_TRUE(deck->speedHandler().display() == views) << "the deck's views show the motion";
        EXPECT_EQ(views->turntable(), outlets.turntableImage.get());
        EXPECT_EQ(views->vinyl(), outlets.vinylImage.get());
        EXPECT_EQ(views->pickup(), outlets.pickupImage.get());
    }

    void expectDeckImagesTaken()
    {
        EXPECT_EQ(deck->speedHandler().display(), nullptr);
    }

    std::shared_ptr<platform::AudioCapture> capture;
    std::unique_ptr<Deck> deck;
};

TEST_F(PanelsEndToEnd, TheCutoffKnobAndTheSwitchFilterWhatIsHeardAndTheDeckComesBack)
{
    ASSERT_NO_FATAL_FAILURE(playNoise());
    TTAudioPlayer& player = *controller().audioPlayer();

    tapTab(GyrelViewController::effectsTab);
    ASSERT_TRUE(controller().effectsView()) << "the effects panel opens";
    TTEffectsView& panel = *controller().effectsView();
    std::weak_ptr<platform::View> panelView = panel.view();
    ASSERT_TRUE(Deck::waitUntil([&] { return !panel.view()->isAnimating(); })) << "the panel slides in";
    EXPECT_EQ(panel.view()->superview(), controller().view().get());
    platform::Rect deckFrame = controller().view()->frame();
    EXPECT_EQ(panel.view()->presentationFrame(), platform::Rect(deckFrame.x(), deckFrame.y() + 50, deckFrame.width(), deckFrame.height() - 50));
    expectDeckImagesTaken();
    // A freshly loaded 44.1 kHz record: cutoff at a quarter of the rate,
    // no resonance, filter off.
    TTKnob& cutoffKnob = *panel.cutoffKnob();
    EXPECT_NEAR(cutoffKnob.knobValue(), (11025.0 - 60) / 11025, 1e-4);
    EXPECT_NEAR(panel.resonanceKnob()->knobValue(), 0.5, 1e-4);
    EXPECT_FALSE(panel.effectsOn()->effects());

    // A finger beside the knobs is on the panel, not on the record it hides.
    drag(Deck::landscapeFromPortrait({ 100, 214 }), repeated({ 0, 8 }, 6));
    EXPECT_FALSE(deck->speedHandler().vinylOverride());
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), 1);

    // Down the screen turns the cutoff down: 110 points of path, 0.88 of
    // the knob's range.
    float startValue = cutoffKnob.knobValue();
    drag(deck->landscapeCenterOf(cutoffKnob), repeated({ 0, 10 }, 11),
        [&] { EXPECT_NEAR(player.cutoff(), cutoffKnob.knobValue(), 1e-4) << "the player follows every step"; });
    EXPECT_NEAR(cutoffKnob.knobValue(), startValue - 0.88, 0.01);
    EXPECT_NEAR(player.cutoff(), cutoffKnob.knobValue(), 1e-4);
    EXPECT_FALSE(player.areEffectsOn());

    // With the switch off the low cutoff changes nothing heard.
    Loudness unfiltered = listen();
    EXPECT_GT(unfiltered.energy, 0);
    EXPECT_GT(unfiltered.highShare, 1.5) << "white noise is heard";

    deck->tap(deck->landscapeCenterOf(*panel.effectsOn()));
    EXPECT_TRUE(panel.effectsOn()->effects());
    EXPECT_TRUE(player.areEffectsOn());
    Loudness filtered = listen();
    EXPECT_GT(filtered.energy, 0) << "the filter passes the low end";
    EXPECT_LT(filtered.highShare, 0.1 * unfiltered.highShare) << "the highs are gone";

    // Up and across turns it up again, to the top: the highs come back.
    std::vector<Point> upAndAcross = repeated({ 0, -10 }, 5);
    for (Point step : repeated({ 10, 0 }, 7))
        upAndAcross.push_back(step);
    drag(deck->landscapeCenterOf(cutoffKnob), upAndAcross);
    EXPECT_FLOAT_EQ(cutoffKnob.knobValue(), 1);
    EXPECT_NEAR(player.cutoff(), 1, 1e-4);
    Loudness opened = listen();
    EXPECT_GT(opened.highShare, 5 * filtered.highShare) << "the sweep up brings the highs back";
    EXPECT_TRUE(player.areEffectsOn());

    // The deck again: the panel is gone and the images turn once more.
    tapTab(GyrelViewController::deckTab);
    Deck::settle();
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_FALSE(controller().effectsView());
    EXPECT_TRUE(panelView.expired() || !panelView.lock()->superview()) << "the panel is off the screen";
    expectDeckImagesBack();
    // The filter stays as the panel left it, and a new panel shows it.
    EXPECT_TRUE(player.areEffectsOn());
    tapTab(GyrelViewController::effectsTab);
    ASSERT_TRUE(controller().effectsView());
    EXPECT_TRUE(controller().effectsView()->effectsOn()->effects());
    EXPECT_NEAR(controller().effectsView()->cutoffKnob()->knobValue(), 1, 1e-4);
    tapTab(GyrelViewController::deckTab);
    Deck::settle();
    EXPECT_FALSE(controller().effectsView());
    expectDeckImagesBack();
}

TEST_F(PanelsEndToEnd, TheScratchPadSetsTheSpeedFromTheFingerAndGivesTheBaseBack)
{
    ASSERT_NO_FATAL_FAILURE(playNoise());
    const float base = deck->speedHandler().turntableSpeed();
    EXPECT_FLOAT_EQ(base, 1) << "45 rpm plays the record as recorded";

    tapTab(GyrelViewController::scratchTab);
    ASSERT_TRUE(controller().scratchView()) << "the scratch pad opens";
    TTScratchView& pad = *controller().scratchView();
    std::weak_ptr<platform::View> padView = pad.view();
    ASSERT_TRUE(Deck::waitUntil([&] { return !pad.isAnimating(); })) << "the pad slides in";
    EXPECT_EQ(pad.superview(), controller().view().get());
    expectDeckImagesTaken();
    EXPECT_TRUE(pad.spinning());
    EXPECT_FLOAT_EQ(pad.turnTableSpeed(), base);

    // 12 points a move, 120 points above the dead strip:
    // sqrt(12 / 120) x 120 x 0.05 on top of the base.
    const float x = 200;
    const double push = std::sqrt(12.0 / 120) * (x - 80) * 0.05;
    auto speed = [] { return audioEngineState().audioSpeed.load(); };
    Point start = onScreen(pad, { x, 300 });
    Point towardSmallerY = onScreen(pad, { x, 288 });
    Point step { towardSmallerY.x - start.x, towardSmallerY.y - start.y };
    EXPECT_LT(step.x, 0) << "smaller y on the pad is to the left on the screen";

    deck->press(start);
    Point at = start;
    for (int i = 0; i < 6; ++i) {
        Deck::settle(0.01);
        at = { at.x + step.x, at.y + step.y };
        deck->moveTo(at);
        EXPECT_NEAR(speed(), base + push, 1e-3) << "to the left plays faster";
    }
    for (int i = 0; i < 6; ++i) {
        Deck::settle(0.01);
        at = { at.x - step.x, at.y - step.y };
        deck->moveTo(at);
        EXPECT_NEAR(speed(), base - push, 1e-3) << "to the right plays slower, here backwards";
    }
    // A steady stroke to the left, 2 points a move: the output itself
    // comes to play faster than the platter.
    const double slowPush = std::sqrt(2.0 / 120) * (x - 80) * 0.05;
    bool followed = false;
    for (int i = 0; i < 120 && !followed; ++i) {
        Deck::settle(0.01);
        at = { at.x + step.x / 6, at.y + step.y / 6 };
        deck->moveTo(at);
        EXPECT_NEAR(speed(), base + slowPush, 1e-3);
        followed = audioEngineState().audioCurrentSpeed.load() > base + slowPush / 2;
    }
    EXPECT_TRUE(followed) << "the output plays at the finger's speed";
    // A finger held still stops the record.
    EXPECT_TRUE(Deck::waitUntil([&] { return speed() == 0; })) << "the hold stops the record";
    deck->release(at);
    EXPECT_FLOAT_EQ(speed(), base) << "lifting gives the platter's speed back";
    EXPECT_TRUE(deck->speedHandler().isSpinning());

    // The start/stop key in the dead strip switches the motor.
    Point key = onScreen(pad, { 40, 30 });
    deck->tap(key);
    EXPECT_FALSE(deck->speedHandler().isSpinning());
    EXPECT_FLOAT_EQ(speed(), 0);
    deck->tap(key);
    EXPECT_TRUE(deck->speedHandler().isSpinning());
    EXPECT_FLOAT_EQ(speed(), base);

    // A drag along the dead strip sends nothing.
    drag(onScreen(pad, { 40, 300 }), repeated(step, 4), [&] { EXPECT_FLOAT_EQ(speed(), base); });

    tapTab(GyrelViewController::deckTab);
    Deck::settle();
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_FALSE(controller().scratchView());
    EXPECT_TRUE(padView.expired() || !padView.lock()->superview()) << "the pad is off the screen";
    expectDeckImagesBack();
    EXPECT_FLOAT_EQ(speed(), base);
}

}
