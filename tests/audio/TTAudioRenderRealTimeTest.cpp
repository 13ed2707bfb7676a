// SPDX-License-Identifier: GPL-3.0-or-later
// Proves that the real-time audio threads (the queue's render thread with
// the player's render callback, and the silent sink's clock) allocate
// nothing, take no lock and read no file: this executable replaces the
// global operator new and interposes pthread_mutex_lock and the calls that
// read or seek a file (those the record readers reach: read, pread, lseek,
// fread, fseek and kin), counting the calls made on threads marked
// real-time, while records play through every path of the callback.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioRealTime.h"
#include "tests/audio/PlaybackHarness.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/support/Wait.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<int> realTimeAllocations { 0 };
std::atomic<int> realTimeLocks { 0 };
std::atomic<int> realTimeFileAccesses { 0 };

void* allocate(std::size_t size)
{
    if (platform::isAudioRealTimeThread())
        realTimeAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    std::abort();
}

}

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock realLock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (platform::isAudioRealTimeThread())
        realTimeLocks.fetch_add(1, std::memory_order_relaxed);
    return realLock(mutex);
}

namespace {

// The next definition of `name` (libc's), looked up on first use. No static
// guard: two threads that both look it up store the same address.
template <typename Function>
Function next(std::atomic<Function>& cached, const char* name)
{
    Function function = cached.load(std::memory_order_relaxed);
    if (!function) {
        function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        cached.store(function, std::memory_order_relaxed);
    }
    return function;
}

void countFileAccess()
{
    if (platform::isAudioRealTimeThread())
        realTimeFileAccesses.fetch_add(1, std::memory_order_relaxed);
}

}

// Each counts, then does what libc's own does.
#define SOLMIRA_COUNTED_FILE_CALL(result, name, parameters, arguments) \
    extern "C" result name parameters                                 \
    {                                                                 \
        using Function = result(*) parameters;                        \
        static std::atomic<Function> cached { nullptr };              \
        countFileAccess();                                            \
        return next(cached, #name) arguments;                         \
    }

SOLMIRA_COUNTED_FILE_CALL(ssize_t, read, (int descriptor, void* buffer, size_t count), (descriptor, buffer, count))
SOLMIRA_COUNTED_FILE_CALL(ssize_t, pread, (int descriptor, void* buffer, size_t count, off_t offset), (descriptor, buffer, count, offset))
SOLMIRA_COUNTED_FILE_CALL(ssize_t, pread64, (int descriptor, void* buffer, size_t count, off64_t offset), (descriptor, buffer, count, offset))
SOLMIRA_COUNTED_FILE_CALL(off_t, lseek, (int descriptor, off_t offset, int whence), (descriptor, offset, whence))
SOLMIRA_COUNTED_FILE_CALL(off64_t, lseek64, (int descriptor, off64_t offset, int whence), (descriptor, offset, whence))
SOLMIRA_COUNTED_FILE_CALL(size_t, fread, (void* buffer, size_t size, size_t count, FILE* stream), (buffer, size, count, stream))
SOLMIRA_COUNTED_FILE_CALL(int, fseek, (FILE* stream, long offset, int whence), (stream, offset, whence))
SOLMIRA_COUNTED_FILE_CALL(int, fseeko, (FILE* stream, off_t offset, int whence), (stream, offset, whence))
SOLMIRA_COUNTED_FILE_CALL(int, fseeko64, (FILE* stream, off64_t offset, int whence), (stream, offset, whence))

namespace {

using namespace playback;

class TTAudioRenderRealTime : public testing::Test {
protected:
    void SetUp() override
    {
        realTimeAllocations.store(0);
        realTimeLocks.store(0);
        realTimeFileAccesses.store(0);
    }

    // Forwards, faster, backwards past the start, slow, to a standstill and
    // off again, through the end of the record and round to its start, with
    // the filter on and its settings changing on the way.
    void playEveryPath(Deck& deck)
    {
        TTAudioPlayer& player = deck.player();
        player.setRepeats(true);
        player.setEffects(true);
        player.setSpeed(1);
        uint32_t buffer = 8;
        const auto next = [&](const std::function<void()>& change) {
            buffer += 5;
            ASSERT_TRUE(deck.beforeBuffer(buffer, change));
        };
        next([&] { player.setSpeed(2); });
        next([&] { player.setCutoff(0.2f); });
        next([&] { player.setSpeed(-1); });
        next([&] { player.setResonance(0.9f); });
        next([&] { player.setSpeed(-3); });
        next([&] { player.setSpeed(0.5f); });
        next([&] { player.setSpeed(0); });
        next([&] { player.setEffects(false); });
        next([&] { player.setSpeed(4); });
        next([&] { player.setEffects(true); });
        ASSERT_TRUE(deck.hearUntil(uint64_t(buffer + 40) * kBufferFrames));
    }

    fixtures::TemporaryDirectory directory;
};

TEST_F(TTAudioRenderRealTime, RenderingAWaveRecordAllocatesNothingTakesNoLockAndReadsNoFile)
{
    const auto path = directory.file("record.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
        fixtures::patternSamples(3 * kRate, 2)));
    Deck deck;
    ASSERT_TRUE(deck.load(path));
    playEveryPath(deck);
    deck.player().stop();
    EXPECT_EQ(realTimeAllocations.load(), 0);
    EXPECT_EQ(realTimeLocks.load(), 0);
    EXPECT_EQ(realTimeFileAccesses.load(), 0);
}

TEST_F(TTAudioRenderRealTime, InterpolatingAllocatesNothingTakesNoLockAndReadsNoFile)
{
    const auto path = directory.file("record.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
        fixtures::patternSamples(3 * kRate, 2)));
    audioEngineState().resampler.store(TTResampler::sinc);
    Deck deck;
    ASSERT_TRUE(deck.load(path));
    playEveryPath(deck);
    deck.player().stop();
    audioEngineState().resampler.store(TTResampler::nearest);
    EXPECT_EQ(realTimeAllocations.load(), 0);
    EXPECT_EQ(realTimeLocks.load(), 0);
    EXPECT_EQ(realTimeFileAccesses.load(), 0);
}

TEST_F(TTAudioRenderRealTime, RenderingAnOggRecordAllocatesNothingTakesNoLockAndReadsNoFile)
{
    const auto path = directory.file("record.ogg");
    ASSERT_TRUE(fixtures::writeOggVorbis(path, kRate, 2, fixtures::sineSamples(3 * kRate, 2, kRate)));
    Deck deck;
    ASSERT_TRUE(deck.load(path));
    playEveryPath(deck);
    deck.player().stop();
    EXPECT_EQ(realTimeAllocations.load(), 0);
    EXPECT_EQ(realTimeLocks.load(), 0);
    EXPECT_EQ(realTimeFileAccesses.load(), 0);
}

TEST_F(TTAudioRenderRealTime, TheSilentSinksClockAllocatesNothingTakesNoLockAndReadsNoFile)
{
    const auto path = directory.file("record.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
        fixtures::sineSamples(44100, 2, 44100)));
    platform::AudioOutput::useNullSink();
    auto player = TTAudioPlayer::create(path.string());
    ASSERT_TRUE(player->load());
    player->setSpeed(1);
    player->setEffects(true);
    // Until it has played into the record, and on for a while.
    EXPECT_TRUE(testsupport::waitUntil([&] { return player->positionInFile() > 0; }, std::chrono::seconds(20)))
        << "the record plays";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    player->stop();
    EXPECT_EQ(realTimeAllocations.load(), 0);
    EXPECT_EQ(realTimeLocks.load(), 0);
    EXPECT_EQ(realTimeFileAccesses.load(), 0);
    std::weak_ptr<TTAudioPlayer> gone = player;
    player.reset();
    EXPECT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }, std::chrono::seconds(5)))
        << "the player outlived its loading thread";
    platform::AudioOutput::useDeviceSink();
}

// The counters see what they are meant to see, on marked threads only.
TEST_F(TTAudioRenderRealTime, CountsAllocationsLocksAndFileAccessesOnMarkedThreads)
{
    const auto path = directory.file("bytes");
    ASSERT_TRUE(fixtures::writeText(path, "some bytes"));
    const auto touchEverything = [&] {
        delete new int(1);
        static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
        pthread_mutex_lock(&mutex);
        pthread_mutex_unlock(&mutex);
        FILE* stream = std::fopen(path.c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        char bytes[4];
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), sizeof bytes);
        EXPECT_EQ(fseeko(stream, 0, SEEK_SET), 0);
        EXPECT_EQ(read(fileno(stream), bytes, sizeof bytes), ssize_t(sizeof bytes));
        EXPECT_EQ(pread(fileno(stream), bytes, sizeof bytes, 2), ssize_t(sizeof bytes));
        EXPECT_EQ(lseek(fileno(stream), 0, SEEK_SET), 0);
        std::fclose(stream);
    };
    std::thread(touchEverything).join();
    EXPECT_EQ(realTimeAllocations.load(), 0);
    EXPECT_EQ(realTimeFileAccesses.load(), 0);
    std::thread([&] {
        platform::markAudioRealTimeThread();
        touchEverything();
    }).join();
    EXPECT_EQ(realTimeAllocations.load(), 1);
    EXPECT_EQ(realTimeLocks.load(), 1);
    EXPECT_EQ(realTimeFileAccesses.load(), 5);
}

}
