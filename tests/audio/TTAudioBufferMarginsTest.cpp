// SPDX-License-Identifier: GPL-3.0-or-later
// The sample buffer's margins hold, after every kind of refill, the record's
// frames just before and just after the window (silence beyond its ends,
// its start again after its end when it repeats).

#include "audio/TTAudioBuffer.h"
#include "audio/TTAudioFile.h"
#include "audio/TTDecodeAhead.h"
#include "audio/TTAudioRender.h"

#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t kWindowFrames = 1000;
constexpr uint32_t kMarginFrames = 40;
constexpr int64_t kRecordFrames = 4500;

class TTAudioBufferMargins : public testing::Test {
protected:
    void SetUp() override
    {
        record = fixtures::patternSamples(kRecordFrames, 2);
        const auto path = directory.file("record.wav");
        ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, record));
        file.emplace(path.string());
        ASSERT_TRUE(file->isLoaded());
        // The refills read what the loading thread decoded; this record is
        // short enough to lie in memory whole.
        memory = TTDecodeAhead::create(*file, wake);
        ASSERT_TRUE(memory);
        while (memory->decodeNext()) { }
        storage.assign(2 * (kWindowFrames + 2 * kMarginFrames), 0);
        buffer.file = memory.get();
        buffer.byteLength = kWindowFrames * 4;
        buffer.sampleCount = 2 * kWindowFrames;
        buffer.marginSamples = 2 * kMarginFrames;
        buffer.samples = storage.data() + 2 * kMarginFrames;
    }

    // The window now starts at record frame `windowStart`: every frame of
    // the storage, margins included, is record frame windowStart + i - margin
    // (for i counted from the storage's start), or silence where `silent`
    // says so, or, repeating, the record's start again after its end.
    void expectFrames(int64_t windowStart, bool repeats, int64_t silentBefore = 0)
    {
        for (int64_t i = 0; i < int64_t(kWindowFrames + 2 * kMarginFrames); ++i) {
            int64_t frame = windowStart + i - kMarginFrames;
            if (repeats && frame >= kRecordFrames)
                frame -= kRecordFrames;
            const bool silence = frame < silentBefore || frame >= kRecordFrames;
            for (int channel = 0; channel < 2; ++channel) {
                const int16_t expected = silence ? 0 : record[size_t(2 * frame + channel)];
                ASSERT_EQ(storage[size_t(2 * i + channel)], expected)
                    << "storage frame " << i << " (record frame " << frame << ")";
            }
        }
    }

    fixtures::TemporaryDirectory directory;
    std::vector<int16_t> record;
    std::optional<TTAudioFile> file;
    std::atomic<uint32_t> wake { 0 };
    std::unique_ptr<TTDecodeAhead> memory;
    std::vector<int16_t> storage;
    TTAudioBuffer buffer;
};

TEST_F(TTAudioBufferMargins, HoldTheFramesEitherSideGoingForwardsAndBack)
{
    TTAudioRefillForward(buffer, false);
    expectFrames(0, false);
    TTAudioRefillForward(buffer, false);
    expectFrames(1000, false);
    TTAudioRefillForward(buffer, false);
    expectFrames(2000, false);
    TTAudioRefillBackward(buffer);
    expectFrames(1000, false);
    TTAudioRefillForward(buffer, false);
    expectFrames(2000, false);
    TTAudioRefillForward(buffer, false);
    TTAudioRefillBackward(buffer);
    expectFrames(2000, false);
    // Back to the window at the record's start, which is silent going back,
    // and so is everything before it; after it come the frames just played.
    TTAudioRefillBackward(buffer);
    expectFrames(1000, false);
    TTAudioRefillBackward(buffer);
    expectFrames(0, false, 1000);
}

TEST_F(TTAudioBufferMargins, RunIntoSilenceAfterTheEnd)
{
    for (int refill = 0; refill < 5; ++refill)
        TTAudioRefillForward(buffer, false);
    // The window holds the record's last 500 frames, then silence.
    expectFrames(4000, false);
    TTAudioRefillForward(buffer, false);
    expectFrames(5000, false);
}

TEST_F(TTAudioBufferMargins, RunIntoTheRecordsStartWhenItRepeats)
{
    for (int refill = 0; refill < 4; ++refill)
        TTAudioRefillForward(buffer, true);
    // The window [3000, 4000): after it come the last 500 frames and the
    // first ones again.
    expectFrames(3000, true);
    TTAudioRefillForward(buffer, true);
    expectFrames(4000, true);
    TTAudioRefillForward(buffer, true);
    expectFrames(500, true);
}

}
