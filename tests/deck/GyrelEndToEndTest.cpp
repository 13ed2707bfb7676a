// The program as a person uses it, headless: synthetic mouse input on the
// real window picks a shipped demo record, starts the motor and scratches,
// and the capture sink hears what a sound card would play.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelViewController.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Directories.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/TableView.h"
#include "tests/deck/DeckTestSupport.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

using platform::Point;

namespace {

constexpr const char* demoRecord = "Solmira Demo - Breakbeat.wav";
constexpr int64_t window = 1024;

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

double energy(const std::vector<int16_t>& samples, int64_t frame)
{
    double sum = 0;
    for (int64_t i = frame * 2; i < (frame + window) * 2; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return sum;
}

struct Match {
    int64_t offset { -1 };
    double error { std::numeric_limits<double>::max() };
};

// The record frame in [from, to] whose following window is closest to the
// captured window at `captured`, by squared difference.
Match bestMatch(const std::vector<int16_t>& record, const std::vector<int16_t>& heard, int64_t captured, int64_t from, int64_t to)
{
    Match best;
    int64_t frames = static_cast<int64_t>(record.size() / 2);
    for (int64_t offset = std::max<int64_t>(0, from); offset <= to && offset + window <= frames; ++offset) {
        double error = 0;
        for (int64_t i = 0; i < window * 2 && error < best.error; ++i) {
            double d = static_cast<double>(record[offset * 2 + i]) - heard[captured * 2 + i];
            error += d * d;
        }
        if (error < best.error)
            best = { offset, error };
    }
    return best;
}

Point onRecord(double degrees, double radius = 100)
{
    double radians = degrees * std::numbers::pi / 180;
    return Deck::landscapeFromPortrait({ static_cast<float>(160 + radius * std::cos(radians)), static_cast<float>(214 + radius * std::sin(radians)) });
}

TEST(EndToEnd, PickADemoRecordStartTheMotorHearItPlayAndScratchIt)
{
    std::shared_ptr<platform::AudioCapture> capture = platform::AudioOutput::useCaptureSink({ .sampleRate = 0, .realTimeClock = true });
    Deck deck(TTSpeedHandler::create());
    GyrelViewController& controller = deck.controller();
    const auto& outlets = controller.outlets();

    // The records tab, by where a person sees it.
    platform::TabBarItem* records = nullptr;
    for (const auto& item : outlets.tabBar->items()) {
        if (item->tag() == GyrelViewController::recordsTab)
            records = item.get();
    }
    ASSERT_TRUE(records);
    platform::Rect itemFrame = outlets.tabBar->frameOfItem(*records);
    deck.tap(Deck::landscapeFromPortrait(outlets.tabBar->convertPointToView(itemFrame.center(), nullptr)));
    Deck::settle(0.6);
    ASSERT_TRUE(controller.filePicker()) << "the record list is open";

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

    // The motor on: after the silence the queue starts with and the
    // player's ramp, the record plays as recorded.
    capture->clearRecorded();
    deck.tap(deck.landscapeCenterOf(*deck.interface().startButton));
    EXPECT_TRUE(deck.speedHandler().isSpinning());
    Deck::settle(3.2);
    std::vector<int16_t> heard = capture->recorded();
    EXPECT_EQ(capture->sampleRate(), rate);
    // Tenth-second windows from 1.9 s on, each found in the record: at speed
    // 1 the record moves on exactly as far as the capture between two of
    // them. One window pair may straddle a dropout of a loaded machine, which
    // shifts the record without changing its speed.
    const int64_t first = static_cast<int64_t>(1.9 * rate);
    const int64_t spacing = rate / 10;
    const int windows = 8;
    ASSERT_GE(static_cast<int64_t>(heard.size() / 2), first + windows * spacing + window);
    ASSERT_GT(energy(heard, first), 0) << "something plays";
    Match previous = bestMatch(record, heard, first, first - static_cast<int64_t>(1.6 * rate), first);
    EXPECT_LT(previous.error, 0.01 * energy(heard, first)) << "the heard audio is the record";
    int exactSteps = 0;
    for (int k = 1; k < windows; ++k) {
        int64_t captured = first + k * spacing;
        Match next = bestMatch(record, heard, captured, previous.offset + spacing - 400, previous.offset + spacing + 400);
        if (next.error < 0.01 * energy(heard, captured) && next.offset - previous.offset == spacing)
            ++exactSteps;
        previous = next;
    }
    EXPECT_GE(exactSteps, windows - 2) << "a tenth of a second of record in each tenth of a second: speed 1";
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), 1);

    // A clockwise drag on the record plays it forwards at the finger's
    // speed, an anticlockwise one backwards; lifting gives it back.
    deck.press(onRecord(0));
    for (int i = 1; i <= 6; ++i) {
        Deck::settle(0.02);
        deck.moveTo(onRecord(6.0 * i));
    }
    EXPECT_TRUE(deck.speedHandler().vinylOverride());
    EXPECT_GT(deck.speedHandler().vinylSpeed(), 0);
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), deck.speedHandler().vinylSpeed());
    for (int i = 1; i <= 12; ++i) {
        Deck::settle(0.02);
        deck.moveTo(onRecord(36 - 6.0 * i));
    }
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
