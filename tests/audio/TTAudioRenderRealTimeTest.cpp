// SPDX-License-Identifier: GPL-3.0-or-later
// Proves that the real-time audio threads (the queue's render thread with
// the player's render callback, and the silent sink's clock) allocate
// nothing, take no lock and touch no file: this executable interposes the
// allocator (malloc and kin, and operator new, which a sanitizer's runtime
// serves without malloc), pthread_mutex_lock, and the calls that open, read
// or seek a file (those the record readers reach: open, fopen, read, pread,
// lseek, fread, fseek and kin), counting the calls made on threads marked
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
#include <fcntl.h>
#include <pthread.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> realTimeAllocations { 0 };
std::atomic<int> realTimeLocks { 0 };
std::atomic<int> realTimeFileAccesses { 0 };

void countOnRealTimeThreads(std::atomic<int>& counter)
{
    if (platform::isAudioRealTimeThread())
        counter.fetch_add(1, std::memory_order_relaxed);
}

// AddressSanitizer's runtime owns malloc and kin, and calls them while it
// sets itself up, before code it instruments may run: there, operator new
// alone stands for the allocator, and the normal build watches malloc too.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kWatchesMalloc = false;

void* lookUp(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}
#else
constexpr bool kWatchesMalloc = true;

// Looking up the next definition of a call may itself allocate: what is
// asked for meanwhile comes from here, is never given back, and is zero as
// static storage starts.
alignas(std::max_align_t) char lookUpArena[16384];
std::atomic<size_t> lookUpArenaUsed { 0 };
thread_local bool lookingUp = false;

void* allocateWhileLookingUp(size_t size)
{
    const size_t rounded = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    const size_t at = lookUpArenaUsed.fetch_add(rounded, std::memory_order_relaxed);
    if (at + rounded > sizeof lookUpArena)
        std::abort();
    return lookUpArena + at;
}

bool isFromLookUpArena(const void* memory)
{
    const char* bytes = static_cast<const char*>(memory);
    return bytes >= lookUpArena && bytes < lookUpArena + sizeof lookUpArena;
}

void* lookUp(const char* name)
{
    lookingUp = true;
    void* found = dlsym(RTLD_NEXT, name);
    lookingUp = false;
    return found;
}
#endif

// The next definition of `name`, looked up on first use. No static guard:
// two threads that both look it up store the same address.
template <typename Function>
Function next(std::atomic<Function>& cached, const char* name)
{
    Function function = cached.load(std::memory_order_relaxed);
    if (!function) {
        function = reinterpret_cast<Function>(lookUp(name));
        if (!function)
            std::abort();
        cached.store(function, std::memory_order_relaxed);
    }
    return function;
}

}

// Each counts, then does what the next definition does.
#define SOLMIRA_COUNTED_CALL(counter, result, name, parameters, arguments) \
    extern "C" result name parameters                                     \
    {                                                                     \
        using Function = result(*) parameters;                            \
        static std::atomic<Function> cached { nullptr };                  \
        countOnRealTimeThreads(counter);                                  \
        return next(cached, #name) arguments;                             \
    }

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* malloc(size_t size)
{
    if (lookingUp)
        return allocateWhileLookingUp(size);
    using Function = void* (*)(size_t);
    static std::atomic<Function> cached { nullptr };
    countOnRealTimeThreads(realTimeAllocations);
    return next(cached, "malloc")(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    if (lookingUp)
        return allocateWhileLookingUp(count * size);
    using Function = void* (*)(size_t, size_t);
    static std::atomic<Function> cached { nullptr };
    countOnRealTimeThreads(realTimeAllocations);
    return next(cached, "calloc")(count, size);
}

extern "C" void* realloc(void* memory, size_t size)
{
    if (isFromLookUpArena(memory)) {
        // Moved out of the arena; how much of it was the block's is not
        // known, so everything up to the arena's end that fits is copied.
        void* moved = malloc(size);
        if (moved)
            std::memcpy(moved, memory, std::min<size_t>(size, size_t(lookUpArena + sizeof lookUpArena - static_cast<char*>(memory))));
        return moved;
    }
    if (lookingUp)
        return allocateWhileLookingUp(size);
    using Function = void* (*)(void*, size_t);
    static std::atomic<Function> cached { nullptr };
    countOnRealTimeThreads(realTimeAllocations);
    return next(cached, "realloc")(memory, size);
}

extern "C" void free(void* memory)
{
    if (!memory || isFromLookUpArena(memory))
        return;
    using Function = void (*)(void*);
    static std::atomic<Function> cached { nullptr };
    next(cached, "free")(memory);
}

SOLMIRA_COUNTED_CALL(realTimeAllocations, int, posix_memalign, (void** memory, size_t alignment, size_t size), (memory, alignment, size))
SOLMIRA_COUNTED_CALL(realTimeAllocations, void*, aligned_alloc, (size_t alignment, size_t size), (alignment, size))
#endif

namespace {

void* allocate(std::size_t size)
{
    if constexpr (!kWatchesMalloc)
        countOnRealTimeThreads(realTimeAllocations);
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
    free(memory);
}

void operator delete[](void* memory) noexcept
{
    free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    free(memory);
}

SOLMIRA_COUNTED_CALL(realTimeLocks, int, pthread_mutex_lock, (pthread_mutex_t * mutex), (mutex))

// open and openat take a mode only when they may create the file.
#define SOLMIRA_COUNTED_OPEN(name, parameters, arguments)                  \
    extern "C" int name parameters                                        \
    {                                                                     \
        mode_t mode = 0;                                                  \
        if (flags & (O_CREAT | O_TMPFILE)) {                              \
            va_list rest;                                                 \
            va_start(rest, flags);                                        \
            mode = va_arg(rest, mode_t);                                  \
            va_end(rest);                                                 \
        }                                                                 \
        using Function = int(*) parameters;                               \
        static std::atomic<Function> cached { nullptr };                  \
        countOnRealTimeThreads(realTimeFileAccesses);                     \
        return next(cached, #name) arguments;                             \
    }

SOLMIRA_COUNTED_OPEN(open, (const char* path, int flags, ...), (path, flags, mode))
SOLMIRA_COUNTED_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))
SOLMIRA_COUNTED_OPEN(openat, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
SOLMIRA_COUNTED_OPEN(openat64, (int directory, const char* path, int flags, ...), (directory, path, flags, mode))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, FILE*, fopen, (const char* path, const char* mode), (path, mode))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, FILE*, fopen64, (const char* path, const char* mode), (path, mode))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, ssize_t, read, (int descriptor, void* buffer, size_t count), (descriptor, buffer, count))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, ssize_t, pread, (int descriptor, void* buffer, size_t count, off_t offset), (descriptor, buffer, count, offset))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, ssize_t, pread64, (int descriptor, void* buffer, size_t count, off64_t offset), (descriptor, buffer, count, offset))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, off_t, lseek, (int descriptor, off_t offset, int whence), (descriptor, offset, whence))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, off64_t, lseek64, (int descriptor, off64_t offset, int whence), (descriptor, offset, whence))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, size_t, fread, (void* buffer, size_t size, size_t count, FILE* stream), (buffer, size, count, stream))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, int, fseek, (FILE* stream, long offset, int whence), (stream, offset, whence))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, int, fseeko, (FILE* stream, off_t offset, int whence), (stream, offset, whence))
SOLMIRA_COUNTED_CALL(realTimeFileAccesses, int, fseeko64, (FILE* stream, off64_t offset, int whence), (stream, offset, whence))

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

// A record of each kind the codecs read, played by each resampler.
struct RealTimeCase {
    const char* name;
    const char* fileName;
    bool (*write)(const std::filesystem::path& path);
    TTResampler resampler;
};

void PrintTo(const RealTimeCase& record, std::ostream* out)
{
    *out << record.name;
}

bool writeWave(const std::filesystem::path& path)
{
    return fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, fixtures::patternSamples(3 * kRate, 2));
}

bool writeOgg(const std::filesystem::path& path)
{
    return fixtures::writeOggVorbis(path, kRate, 2, fixtures::sineSamples(3 * kRate, 2, kRate));
}

class TTAudioRenderRealTimeRecords : public TTAudioRenderRealTime, public testing::WithParamInterface<RealTimeCase> { };

TEST_P(TTAudioRenderRealTimeRecords, RenderingAllocatesNothingTakesNoLockAndReadsNoFile)
{
    const RealTimeCase& record = GetParam();
    const auto path = directory.file(record.fileName);
    ASSERT_TRUE(record.write(path));
    audioEngineState().resampler.store(record.resampler);
    {
        Deck deck;
        ASSERT_TRUE(deck.load(path));
        playEveryPath(deck);
        deck.player().stop();
    }
    audioEngineState().resampler.store(TTResampler::nearest);
    EXPECT_EQ(realTimeAllocations.load(), 0);
    EXPECT_EQ(realTimeLocks.load(), 0);
    EXPECT_EQ(realTimeFileAccesses.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachRecordAndResampler, TTAudioRenderRealTimeRecords,
    testing::Values(RealTimeCase { "Wave", "record.wav", writeWave, TTResampler::nearest },
        RealTimeCase { "WaveInterpolated", "record.wav", writeWave, TTResampler::sinc },
        RealTimeCase { "Ogg", "record.ogg", writeOgg, TTResampler::nearest }),
    [](const testing::TestParamInfo<RealTimeCase>& info) { return std::string(info.param.name); });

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

// Each watched call is counted, on marked threads only. The calls go
// through pointers the compiler cannot see through, so that it keeps them.
TEST_F(TTAudioRenderRealTime, CountsEachWatchedCallOnMarkedThreadsOnly)
{
    const auto path = directory.file("bytes");
    ASSERT_TRUE(fixtures::writeText(path, "some bytes"));
    FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    const int descriptor = fileno(stream);
    static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    static char bytes[4];
    void* (*volatile allocateBytes)(size_t) = std::malloc;
    void* (*volatile allocateZeroes)(size_t, size_t) = std::calloc;
    void* (*volatile reallocate)(void*, size_t) = std::realloc;
    int (*volatile allocateAligned)(void**, size_t, size_t) = posix_memalign;
    void (*volatile release)(void*) = std::free;
    struct WatchedCall {
        const char* name;
        std::atomic<int>& counter;
        std::function<void()> call;
    };
    std::vector<WatchedCall> calls = {
        { "operator new", realTimeAllocations, [] { delete new int(1); } },
        { "pthread_mutex_lock", realTimeLocks, [] {
             pthread_mutex_lock(&mutex);
             pthread_mutex_unlock(&mutex);
         } },
        { "open", realTimeFileAccesses, [&] { close(open(path.c_str(), O_RDONLY)); } },
        { "openat", realTimeFileAccesses, [&] { close(openat(AT_FDCWD, path.c_str(), O_RDONLY)); } },
        { "fopen", realTimeFileAccesses, [&] { std::fclose(std::fopen(path.c_str(), "rb")); } },
        { "read", realTimeFileAccesses, [&] { EXPECT_EQ(read(descriptor, bytes, 1), 1); } },
        { "pread", realTimeFileAccesses, [&] { EXPECT_EQ(pread(descriptor, bytes, sizeof bytes, 2), ssize_t(sizeof bytes)); } },
        { "lseek", realTimeFileAccesses, [&] { EXPECT_EQ(lseek(descriptor, 0, SEEK_SET), 0); } },
        { "fread", realTimeFileAccesses, [&] { EXPECT_EQ(std::fread(bytes, 1, 1, stream), 1u); } },
        { "fseek", realTimeFileAccesses, [&] { EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0); } },
        { "fseeko", realTimeFileAccesses, [&] { EXPECT_EQ(fseeko(stream, 0, SEEK_SET), 0); } },
    };
    if (kWatchesMalloc) {
        calls.push_back({ "malloc", realTimeAllocations, [&] { release(allocateBytes(16)); } });
        calls.push_back({ "calloc", realTimeAllocations, [&] { release(allocateZeroes(4, 4)); } });
        calls.push_back({ "realloc", realTimeAllocations, [&] { release(reallocate(nullptr, 16)); } });
        calls.push_back({ "posix_memalign", realTimeAllocations, [&] {
            void* memory = nullptr;
            EXPECT_EQ(allocateAligned(&memory, 64, 64), 0);
            release(memory);
        } });
    }
    const auto counted = [] { return realTimeAllocations.load() + realTimeLocks.load() + realTimeFileAccesses.load(); };
    for (const WatchedCall& watched : calls) {
        SCOPED_TRACE(watched.name);
        std::thread(watched.call).join();
        EXPECT_EQ(counted(), 0) << "counted on a thread that is not real-time";
        std::thread([&] {
            platform::markAudioRealTimeThread();
            watched.call();
        }).join();
        EXPECT_GE(watched.counter.load(), 1);
        SetUp();
    }
    std::fclose(stream);
}

}
