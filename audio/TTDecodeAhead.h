// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TTAudioFile;

// The record, decoded ahead into memory around the place the player reads,
// so that the render callback only ever copies: no file is read or decoded
// on the real-time thread. It answers reads with the record reader's
// contract (readBytes, bytesInFile), from memory alone.
//
// The record is cut into chunks of a quarter second. A fixed pool of slots
// holds those within kMarginSeconds either side of the last read, and the
// record's first kStartSeconds, whatever the length of the record: memory
// stays bounded.
//
// Threads: one reader (the render callback; the loading thread while it sets
// up the first window) and one loader (the player's loading thread). They
// share the chunk map and a pin as atomics, never a lock: the reader pins
// the chunks it copies, and the loader gives up evicting a pinned one. What
// is not in memory when the reader asks (the loader fell behind) reads as
// silence, in place, so the positions stay those of a full read; the reader
// never waits.
class TTDecodeAhead {
public:
    // Each side of the last read, and at the record's start. At the fastest
    // speeds the deck makes (±4 from the scratch pad; flicks of the record a
    // little more) 4 s lasts over half a second: the loading thread may
    // stall a few hundred milliseconds without a frame going missing.
    static constexpr double kMarginSeconds = 4;
    static constexpr double kChunkSeconds = 0.25;
    // Kept at the record's start, where a repeating record goes on from its
    // end: the window there and what twice the speed plays after it while
    // the loading thread, which decodes on from there, stalls 300 ms.
    static constexpr double kStartSeconds = 1.25;
    // The longest read sized for: the half-second sample buffer and a few
    // frames either side of it.
    static constexpr double kLongestReadSeconds = 1;

    // Over `file`, which must outlive it and is read by the loader alone
    // from now on. `wake` is the loader's wake-up word: every read bumps it
    // and notifies it. Empty when the slots cannot be allocated.
    static std::unique_ptr<TTDecodeAhead> create(TTAudioFile& file, std::atomic<uint32_t>& wake);
    TTDecodeAhead(const TTDecodeAhead&) = delete;
    TTDecodeAhead& operator=(const TTDecodeAhead&) = delete;

    // Reader side, real-time safe: no allocation, lock, wait or file access.
    //
    // Up to `bytes` bytes of sample data from `fromByte` into `intoBuffer`;
    // fewer only at the end of the record (0 at or past it, or before its
    // start). Frames not yet in memory are delivered as silence.
    uint32_t readBytes(uint32_t bytes, int64_t fromByte, void* intoBuffer);
    uint64_t bytesInFile() const { return m_bytesInFile; }
    // Bytes delivered as silence because they were not in memory yet.
    uint64_t missedBytes() const { return m_missedBytes.load(std::memory_order_relaxed); }

    // Whether every chunk the loader keeps around the last read is in
    // memory. Any thread.
    bool isAhead() const;

    // Loader side.
    //
    // Tells where the next read will be, without waking anyone, and
    // decodes what it covers (no more, so that it is quick).
    void prepareRead(uint32_t bytes, int64_t fromByte);
    // Decodes the wanted chunk nearest the last read that is not in memory
    // yet. False when every wanted chunk is in memory: then wait on `wake`.
    bool decodeNext();

private:
    TTDecodeAhead(TTAudioFile& file, std::atomic<uint32_t>& wake);

    struct Range {
        int64_t first;
        int64_t last;
    };
    // Copies pinned chunks; silence for those not in memory.
    void copy(int64_t fromByte, uint32_t bytes, char* destination);
    Range lastRead() const;
    Range chunksOf(int64_t fromByte, uint64_t bytes) const;
    bool isWanted(int64_t chunk, Range read) const;
    // The wanted chunks, nearest the read first; -1 once none is left.
    int64_t nextWanted(Range read) const;
    int64_t slotToFill(Range read);
    bool evict(int64_t slot);
    void decode(int64_t chunk, int64_t slot);

    // Pin: the chunks the reader is copying, first in the high half;
    // kUnpinned while it copies none.
    static constexpr uint64_t kUnpinned = ~uint64_t(0);
    static uint64_t pinOf(Range chunks);
    static bool isPinned(uint64_t pin, int64_t chunk);

    TTAudioFile& m_file;
    std::atomic<uint32_t>& m_wake;
    const uint64_t m_bytesInFile;
    const uint32_t m_chunkBytes;
    const int64_t m_marginChunks;
    const int64_t m_startChunks;
    std::unique_ptr<int16_t[]> m_storage;           // the slots, one after the other
    std::vector<std::atomic<int32_t>> m_slotOfChunk; // per chunk of the record: its slot, or -1
    std::vector<int64_t> m_chunkOfSlot;             // the loader's: the chunk a slot holds, or -1
    std::atomic<uint64_t> m_pin { kUnpinned };
    // Where the reader last read (and so where the loader decodes around).
    std::atomic<int64_t> m_readFrom { 0 };
    std::atomic<uint32_t> m_readBytes { 0 };
    // Lowered to where the record really ends if a chunk decodes short.
    std::atomic<uint64_t> m_end;
    std::atomic<uint64_t> m_missedBytes { 0 };
};
