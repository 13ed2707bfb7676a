// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTAudioFile.h"
#include "audio/TTDecodeAhead.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/support/Wait.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 8000;
constexpr int64_t kBytesPerSecond = kRate * 4;
constexpr uint32_t kWindowBytes = kBytesPerSecond / 2;
constexpr int64_t kMarginBytes = int64_t(TTDecodeAhead::kMarginSeconds * kBytesPerSecond);

class TTDecodeAheadTest : public testing::Test {
protected:
    // A WAVE record of the pattern, `seconds` long, and the decoded memory over it.
    void open(int seconds, const std::string& name = "record.wav")
    {
        const std::vector<int16_t> samples = fixtures::patternSamples(int64_t(seconds) * kRate, 2);
        record = fixtures::littleEndianBytes(samples);
        const auto path = directory.file(name);
        ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, samples));
        file = std::make_unique<TTAudioFile>(path.string());
        ASSERT_TRUE(file->isLoaded());
        memory = TTDecodeAhead::create(*file, wake);
        ASSERT_TRUE(memory);
    }

    void decodeAll()
    {
        while (memory->decodeNext()) { }
        EXPECT_TRUE(memory->isAhead());
    }

    // Reads and checks the bytes against the record, the count against the
    // reader's contract; answers whether every byte came from memory.
    bool readsTheRecord(int64_t from, uint32_t bytes)
    {
        std::vector<unsigned char> read(bytes, 0xee);
        const uint64_t missedBefore = memory->missedBytes();
        const int64_t end = int64_t(record.size());
        const uint32_t expected = from < 0 || from >= end ? 0 : uint32_t(std::min<int64_t>(bytes, end - from));
        EXPECT_EQ(memory->readBytes(bytes, from, read.data()), expected) << "from " << from;
        if (memory->missedBytes() != missedBefore)
            return false;
        if (expected > 0) {
            EXPECT_EQ(0, std::memcmp(read.data(), record.data() + from, expected)) << "from " << from;
        }
        return true;
    }

    fixtures::TemporaryDirectory directory;
    std::vector<unsigned char> record;
    std::unique_ptr<TTAudioFile> file;
    std::atomic<uint32_t> wake { 0 };
    std::unique_ptr<TTDecodeAhead> memory;
};

TEST_F(TTDecodeAheadTest, ReadsAsTheRecordReaderDoes)
{
    open(3);
    decodeAll();
    const int64_t end = int64_t(record.size());
    struct Case {
        int line;
        int64_t from;
        uint32_t bytes;
    };
    for (const Case& c : {
             Case { __LINE__, 0, kWindowBytes },
             Case { __LINE__, 4, 8 },
             Case { __LINE__, kBytesPerSecond / 4 - 8, 16 }, // across chunks
             Case { __LINE__, 4000, kWindowBytes + 40 },     // the window and a few frames more
             Case { __LINE__, end - 400, kWindowBytes },     // short at the end
             Case { __LINE__, end, 16 },                     // nothing at the end
             Case { __LINE__, end + 4000, 16 },              // nor past it
             Case { __LINE__, -16, 16 },                     // nor before the start
             Case { __LINE__, 100, 0 },
         }) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(readsTheRecord(c.from, c.bytes));
    }
}

TEST_F(TTDecodeAheadTest, WhatIsNotDecodedYetReadsAsSilenceInPlaceAndWakesTheLoader)
{
    open(3);
    const uint32_t wakes = wake.load();
    std::vector<int16_t> read(kWindowBytes / 2, 1);
    // The full count, so the caller keeps its positions as after a full read.
    EXPECT_EQ(memory->readBytes(kWindowBytes, 8000, read.data()), kWindowBytes);
    EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](int16_t sample) { return sample == 0; }));
    EXPECT_EQ(memory->missedBytes(), kWindowBytes);
    EXPECT_GT(wake.load(), wakes);
    EXPECT_FALSE(memory->isAhead());
    // The loader catches up where the reader was.
    decodeAll();
    EXPECT_TRUE(readsTheRecord(8000, kWindowBytes));
}

TEST_F(TTDecodeAheadTest, KeepsTheMarginEitherSideOfTheLastReadAndTheStart)
{
    open(60);
    const int64_t at = 30 * kBytesPerSecond;
    memory->prepareRead(kWindowBytes, at);
    EXPECT_TRUE(readsTheRecord(at, kWindowBytes));
    decodeAll();
    // A backward pull and a forward one at full margin find everything.
    EXPECT_TRUE(readsTheRecord(at - kMarginBytes, kWindowBytes));
    EXPECT_TRUE(readsTheRecord(at + kMarginBytes, kWindowBytes));
    // A repeating record's next turn too.
    EXPECT_TRUE(readsTheRecord(0, kWindowBytes));
    // Beyond the margins the record is not kept: memory stays bounded.
    EXPECT_FALSE(readsTheRecord(at + kWindowBytes + kMarginBytes + kBytesPerSecond, kWindowBytes));
    EXPECT_FALSE(readsTheRecord(at - kMarginBytes - 2 * kBytesPerSecond, kWindowBytes));
}

// The loading thread stalls for 300 ms right after catching up: at the
// scratch pad's fastest speeds (±4) and at twice that (a flick), in either
// direction, every window the render reads meanwhile is still in memory.
TEST_F(TTDecodeAheadTest, ALoaderStalledFor300MillisecondsMissesNothingAtTheFastestSpeeds)
{
    open(60);
    constexpr int64_t at = 30 * kBytesPerSecond;
    for (const int speed : { 4, -4, 8, -8 }) {
        SCOPED_TRACE(speed);
        memory->prepareRead(kWindowBytes, at);
        decodeAll();
        const int64_t travel = int64_t(0.3 * std::abs(speed) * kBytesPerSecond);
        for (int64_t moved = 0; moved <= travel + kWindowBytes; moved += kWindowBytes)
            EXPECT_TRUE(readsTheRecord(speed > 0 ? at + moved : at - moved, kWindowBytes)) << moved;
    }
}

// A repeating record goes on from its end to its start while the loading
// thread stalls for 300 ms: at twice the speed every window is in memory.
TEST_F(TTDecodeAheadTest, ALoaderStalledAsARepeatingRecordTurnsOverMissesNothingAtTwiceTheSpeed)
{
    open(60);
    memory->prepareRead(kWindowBytes, int64_t(record.size()) - kWindowBytes);
    decodeAll();
    const int64_t travel = int64_t(0.3 * 2 * kBytesPerSecond);
    for (int64_t moved = 0; moved <= travel; moved += kWindowBytes)
        EXPECT_TRUE(readsTheRecord(moved, kWindowBytes)) << moved;
}

TEST_F(TTDecodeAheadTest, FollowsTheReaderThroughTheWholeRecordInBoundedMemory)
{
    open(60);
    // Playing the whole record and back again never asks more of the pool
    // than it holds: the loader keeps up when it may decode between reads.
    decodeAll();
    for (int64_t at = 0; at < int64_t(record.size()); at += kWindowBytes) {
        EXPECT_TRUE(readsTheRecord(at, kWindowBytes)) << at;
        decodeAll();
    }
    for (int64_t at = int64_t(record.size()) - kWindowBytes; at >= 0; at -= 3 * kWindowBytes) {
        EXPECT_TRUE(readsTheRecord(at, kWindowBytes)) << at;
        decodeAll();
    }
}

// The hand-over between the loading thread and the render: a reader jumping
// about a record while the loader decodes only ever gets the record's bytes
// or, where they were not in memory yet, silence; never another chunk's.
TEST_F(TTDecodeAheadTest, AReaderJumpingAboutWhileTheLoaderDecodesGetsTheRecordOrSilence)
{
    open(30);
    std::atomic<bool> reading { true };
    std::thread loader([&] {
        for (;;) {
            const uint32_t seen = wake.load();
            if (!reading.load())
                return;
            if (!memory->decodeNext())
                wake.wait(seen);
        }
    });
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> frame(0, int64_t(record.size() / 4) - 1);
    std::vector<unsigned char> read(kWindowBytes + 64);
    uint64_t delivered = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int64_t at = 0;
    for (int round = 0; round < 4000 && std::chrono::steady_clock::now() < deadline; ++round) {
        // Mostly on from the last read, forwards or backwards; now and then a jump.
        at = round % 50 == 0 ? 4 * frame(random) : std::clamp<int64_t>(at + (round % 7 < 4 ? 1 : -1) * kWindowBytes, 0, int64_t(record.size()));
        const uint32_t count = memory->readBytes(uint32_t(read.size()), at, read.data());
        delivered += count;
        for (uint32_t byte = 0; byte < count; byte += 4) {
            const bool silent = std::memcmp(&read[byte], "\0\0\0\0", 4) == 0;
            ASSERT_TRUE(silent || std::memcmp(&read[byte], &record[size_t(at + byte)], 4) == 0) << "byte " << at + byte;
        }
        // Now and then the reader lets the loader catch up, as real time
        // does; the next read, on from here, is then in memory.
        if (round % 10 == 0) {
            testsupport::waitUntil([&] { return memory->isAhead(); }, std::chrono::seconds(5), [] { std::this_thread::yield(); });
        }
    }
    reading.store(false);
    wake.fetch_add(1);
    wake.notify_all();
    loader.join();
    // Where it had the time, the loader kept up.
    EXPECT_LT(memory->missedBytes(), delivered);
}

}
