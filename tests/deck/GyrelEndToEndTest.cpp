// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a person uses it, headless: synthetic mouse input on the
// real window picks a shipped demo record, starts the motor and scratches,
// and the capture sink hears what a sound card would play.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelViewController.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/TableView.h"
#include "tests/deck/DeckTestSupport.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using platform::Point;

namespace {

constexpr const char* demoRecord = "Solmira Demo - Breakbeat.wav";

std::vector<int16_t> readRecord(const std::string& path, int& sampleRate)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<int16_t> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    sampleRate = info.samplerate;
    return samples;
}

Point onRecord(double degrees, double radius = 100)
{
    double radians = degrees * std::numbers::pi / 180;
    return Deck::landscapeFromPortrait({ static_cast<float>(160 + radius * std::cos(radians)), static_cast<float>(214 + radius * std::sin(radians)) });
}

TEST(EndToEnd, PickADemoRecordStartTheMotorHearItPlayAndScratchIt)
{
    std::shared_ptr<platform::AudioCapture> capture = platform::useCaptureSink({ .sampleRate = 0, .realTimeClock = true });
    Deck deck(TTSpeedHandler::create());
    GyrelViewController& controller = deck.controller();
    const auto& outlets = controller.outlets();

    // The records tab, by where a person sees it.
    platform::TabBarItem* records = outlets.tabBar->itemWithTag(GyrelViewController::recordsTab);
    ASSERT_TRUE(records);
    platform::Rect itemFrame = outlets.tabBar->frameOfItem(*records);
    deck.tap(Deck::landscapeFromPortrait(outlets.tabBar->convertPointToView(itemFrame.center(), nullptr)));
    ASSERT_TRUE(Deck::waitUntil([&] { return controller.filePicker() != nullptr; })) << "the record list is open";

    TTFilePicker& picker = *controller.filePicker();
    platform::TableView& table = *picker.view();
    int row = -1;
    for (int i = 0; i < table.numberOfRows(); ++i) {
        if (picker.tableViewCellForRowAtIndexPath(table, { 0, i })->text() == demoRecord)
            row = i;
    }
    ASSERT_GE(row, 0) << "the demo record is listed";
    deck.tap(Deck::landscapeFromPortrait(table.convertPointToView(table.centerOfRow(row), nullptr)));
    Deck::settle(0.1);
    ASSERT_TRUE(controller.audioPlayer()) << "the record is loaded";
    EXPECT_EQ(controller.activeTabBar(), GyrelViewController::deckTab);

    int rate = 0;
    std::vector<int16_t> record = readRecord(platform::resourceDirectory() + "/" + demoRecord, rate);
    ASSERT_FALSE(record.empty());

    // The motor on: after the silence the queue starts with, the record
    // plays from its start as the player ramps up (2000 frames), and then on
    // at speed 1, sample for sample. Silence is left out on both sides, so
    // the comparison holds where a loaded machine's output fell behind: it
    // checks what was played.
    capture->clearRecorded();
    deck.tap(deck.landscapeCenterOf(*deck.interface().startButton));
    EXPECT_TRUE(deck.speedHandler().isSpinning());
    const std::vector<int16_t> recordSound = withoutSilentFrames(record);
    constexpr size_t rampFrames = 2500;
    // A second and a half of the record, or all of a shorter one.
    const size_t wanted = std::min(recordSound.size() - 2 * rampFrames, static_cast<size_t>(2 * 3 * rate / 2));
    std::vector<int16_t> played;
    ASSERT_TRUE(Deck::waitUntil([&] {
        played = withoutSilentFrames(capture->recorded());
        return played.size() >= 2 * rampFrames + wanted;
    })) << "the record plays: " << played.size() / 2 << " frames heard";
    EXPECT_EQ(capture->sampleRate(), rate);
    // Past the ramp: where in the record it is, which is still near its start.
    const auto steady = played.begin() + static_cast<std::ptrdiff_t>(2 * rampFrames);
    const auto found = std::search(recordSound.begin(), recordSound.begin() + static_cast<std::ptrdiff_t>(4 * rampFrames),
        steady, steady + 64);
    ASSERT_NE(found, recordSound.begin() + static_cast<std::ptrdiff_t>(4 * rampFrames))
        << "the record plays from its start: past the ramp it is still within its first 5000 frames";
    const auto mismatch = std::mismatch(steady, steady + static_cast<std::ptrdiff_t>(wanted), found);
    EXPECT_EQ(mismatch.first, steady + static_cast<std::ptrdiff_t>(wanted))
        << "the record as recorded, on from its start: it differs from sample "
        << mismatch.first - played.begin() << " on";
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), 1);

    // A clockwise drag on the record plays it forwards at the finger's
    // speed, an anticlockwise one backwards; lifting gives it back. The
    // moves carry their own time stamps, so the speeds do not depend on how
    // busy the machine is; and as the main loop does not run between them,
    // neither does the timer that takes a finger held still for a hold.
    deck.press(onRecord(0));
    for (int i = 1; i <= 6; ++i)
        deck.moveTo(onRecord(6.0 * i));
    EXPECT_TRUE(deck.speedHandler().vinylOverride());
    EXPECT_GT(deck.speedHandler().vinylSpeed(), 0);
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), deck.speedHandler().vinylSpeed());
    for (int i = 1; i <= 12; ++i)
        deck.moveTo(onRecord(36 - 6.0 * i));
    EXPECT_LT(deck.speedHandler().vinylSpeed(), 0);
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), deck.speedHandler().vinylSpeed());
    deck.release(onRecord(-36));
    EXPECT_FALSE(deck.speedHandler().vinylOverride());
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), 1);

    // The motor off again: the record list can be opened once more.
    deck.tap(deck.landscapeCenterOf(*deck.interface().startButton));
    EXPECT_FALSE(deck.speedHandler().isSpinning());
    EXPECT_TRUE(records->isEnabled());
}

}
