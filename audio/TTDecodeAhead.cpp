// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTDecodeAhead.h"

#include "audio/TTAudioFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
// The pin and the chunk map pair up as in Dekker's mutual exclusion: the
// reader pins, then looks a chunk up; the loader unmaps it, then looks at
// the pin. Only a single total order of the four makes that safe.
constexpr auto ordered = std::memory_order_seq_cst;

constexpr uint32_t kBytesPerFrame = 4;

int64_t chunksIn(double seconds)
{
    return int64_t(std::ceil(seconds / TTDecodeAhead::kChunkSeconds));
}

}

std::unique_ptr<TTDecodeAhead> TTDecodeAhead::create(TTAudioFile& file, std::atomic<uint32_t>& wake)
{
    try {
        return std::unique_ptr<TTDecodeAhead>(new TTDecodeAhead(file, wake));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TTDecodeAhead::TTDecodeAhead(TTAudioFile& file, std::atomic<uint32_t>& wake)
    : m_file(file)
    , m_wake(wake)
    , m_bytesInFile(file.bytesInFile())
    , m_chunkBytes(uint32_t(file.format().mSampleRate * kChunkSeconds) * kBytesPerFrame)
    , m_marginChunks(chunksIn(kMarginSeconds))
    , m_startChunks(chunksIn(kStartSeconds))
    , m_slotOfChunk(size_t((m_bytesInFile + m_chunkBytes - 1) / m_chunkBytes))
    , m_end(m_bytesInFile)
{
    // Both margins around the longest read (which may straddle one chunk
    // more), the record's start, and two for chunks the reader still pins
    // when the loader wants their slots.
    const int64_t wanted = 2 * m_marginChunks + chunksIn(kLongestReadSeconds) + 1 + m_startChunks + 2;
    const size_t slots = size_t(std::min<int64_t>(wanted, int64_t(m_slotOfChunk.size())));
    // Left untouched: a slot's pages come into memory as the loading thread
    // decodes into it, before the render thread may copy from it, and a
    // short record or a play that stays near its start never pays for
    // slots it does not fill.
    m_storage.reset(new int16_t[slots * m_chunkBytes / sizeof(int16_t)]);
    m_chunkOfSlot.assign(slots, -1);
    for (std::atomic<int32_t>& slot : m_slotOfChunk)
        slot.store(-1, relaxed);
}

uint32_t TTDecodeAhead::readBytes(uint32_t bytes, int64_t fromByte, void* intoBuffer)
{
    const uint64_t end = m_end.load(relaxed);
    if (fromByte < 0 || bytes == 0)
        return 0;
    const uint32_t delivered = uint64_t(fromByte) >= end ? 0 : uint32_t(std::min<uint64_t>(bytes, end - uint64_t(fromByte)));
    m_readFrom.store(fromByte, relaxed);
    m_readBytes.store(delivered, relaxed);
    if (delivered > 0) {
        m_pin.store(pinOf(chunksOf(fromByte, delivered)), ordered);
        copy(fromByte, delivered, static_cast<char*>(intoBuffer));
        // Release: the copy is done before the loader may refill these slots.
        m_pin.store(kUnpinned, std::memory_order_release);
    }
    // Never blocks: a waiter count is checked and, if the loader sleeps, one
    // futex wake-up is sent (libstdc++ on Linux, for a 32-bit word).
    m_wake.fetch_add(1, std::memory_order_release);
    m_wake.notify_one();
    return delivered;
}

void TTDecodeAhead::copy(int64_t fromByte, uint32_t bytes, char* destination)
{
    const auto* storage = reinterpret_cast<const char*>(m_storage.get());
    for (int64_t at = fromByte; bytes > 0;) {
        const int64_t chunk = at / m_chunkBytes;
        const uint32_t offset = uint32_t(at % m_chunkBytes);
        const uint32_t part = std::min(bytes, m_chunkBytes - offset);
        const int32_t slot = m_slotOfChunk[size_t(chunk)].load(ordered);
        if (slot >= 0) {
            std::memcpy(destination, storage + size_t(slot) * m_chunkBytes + offset, part);
        } else {
            std::memset(destination, 0, part);
            m_missedBytes.fetch_add(part, relaxed);
        }
        destination += part;
        at += part;
        bytes -= part;
    }
}

void TTDecodeAhead::prepareRead(uint32_t bytes, int64_t fromByte)
{
    m_readFrom.store(fromByte, relaxed);
    m_readBytes.store(bytes, relaxed);
    const Range read = lastRead();
    for (int64_t chunk = std::max<int64_t>(read.first, 0); chunk <= read.last; ++chunk) {
        if (!isWanted(chunk, read) || m_slotOfChunk[size_t(chunk)].load(relaxed) >= 0)
            continue;
        const int64_t slot = slotToFill(read);
        if (slot < 0)
            return;
        decode(chunk, slot);
    }
}

bool TTDecodeAhead::isAhead() const
{
    return nextWanted(lastRead()) < 0;
}

bool TTDecodeAhead::decodeNext()
{
    const Range read = lastRead();
    const int64_t chunk = nextWanted(read);
    if (chunk < 0)
        return false;
    const int64_t slot = slotToFill(read);
    if (slot < 0)
        return false;
    decode(chunk, slot);
    return true;
}

TTDecodeAhead::Range TTDecodeAhead::lastRead() const
{
    return chunksOf(m_readFrom.load(relaxed), std::max<uint32_t>(m_readBytes.load(relaxed), 1));
}

TTDecodeAhead::Range TTDecodeAhead::chunksOf(int64_t fromByte, uint64_t bytes) const
{
    return { fromByte / m_chunkBytes, (fromByte + int64_t(bytes) - 1) / m_chunkBytes };
}

bool TTDecodeAhead::isWanted(int64_t chunk, Range read) const
{
    const int64_t chunks = int64_t((m_end.load(relaxed) + m_chunkBytes - 1) / m_chunkBytes);
    if (chunk < 0 || chunk >= chunks)
        return false;
    return chunk < m_startChunks || (chunk >= read.first - m_marginChunks && chunk <= read.last + m_marginChunks);
}

int64_t TTDecodeAhead::nextWanted(Range read) const
{
    const auto missing = [&](int64_t chunk) {
        return isWanted(chunk, read) && m_slotOfChunk[size_t(chunk)].load(relaxed) < 0;
    };
    for (int64_t chunk = read.first; chunk <= read.last; ++chunk) {
        if (missing(chunk))
            return chunk;
    }
    // Ahead first (the usual way), then behind (a backward pull), then the
    // start (a repeating record's next turn), stepping out one at a time.
    for (int64_t distance = 1; distance <= m_marginChunks; ++distance) {
        for (const int64_t chunk : { read.last + distance, read.first - distance }) {
            if (missing(chunk))
                return chunk;
        }
        if (distance <= m_startChunks && missing(distance - 1))
            return distance - 1;
    }
    return -1;
}

int64_t TTDecodeAhead::slotToFill(Range read)
{
    const int64_t slots = int64_t(m_chunkOfSlot.size());
    for (int64_t slot = 0; slot < slots; ++slot) {
        if (m_chunkOfSlot[size_t(slot)] < 0)
            return slot;
    }
    // The unwanted chunk farthest from the read goes first.
    const auto distance = [&](int64_t slot) {
        const int64_t chunk = m_chunkOfSlot[size_t(slot)];
        return chunk < read.first ? read.first - chunk : chunk - read.last;
    };
    int64_t farthest = -1;
    for (int64_t slot = 0; slot < slots; ++slot) {
        const int64_t chunk = m_chunkOfSlot[size_t(slot)];
        if (chunk >= 0 && !isWanted(chunk, read) && (farthest < 0 || distance(slot) > distance(farthest)))
            farthest = slot;
    }
    // A pinned chunk is being copied right now: its slot is tried again on
    // the next round, once the copy is over.
    return farthest >= 0 && evict(farthest) ? farthest : -1;
}

bool TTDecodeAhead::evict(int64_t slot)
{
    const int64_t chunk = m_chunkOfSlot[size_t(slot)];
    m_slotOfChunk[size_t(chunk)].store(-1, ordered);
    if (isPinned(m_pin.load(ordered), chunk)) {
        m_slotOfChunk[size_t(chunk)].store(int32_t(slot), ordered);
        return false;
    }
    m_chunkOfSlot[size_t(slot)] = -1;
    return true;
}

void TTDecodeAhead::decode(int64_t chunk, int64_t slot)
{
    const int64_t start = chunk * m_chunkBytes;
    const auto wanted = uint32_t(std::min<uint64_t>(m_chunkBytes, m_bytesInFile - uint64_t(start)));
    auto* bytes = reinterpret_cast<char*>(m_storage.get()) + size_t(slot) * m_chunkBytes;
    const uint32_t delivered = m_file.readBytes(wanted, start, bytes);
    if (delivered < wanted) {
        // The reader ends the record here (a damaged or failing file): so
        // do reads from memory from now on, as reads from the file would.
        std::memset(bytes + delivered, 0, m_chunkBytes - delivered);
        const uint64_t end = uint64_t(start) + delivered;
        if (end < m_end.load(relaxed))
            m_end.store(end, relaxed);
    }
    m_chunkOfSlot[size_t(slot)] = chunk;
    m_slotOfChunk[size_t(chunk)].store(int32_t(slot), ordered);
}

uint64_t TTDecodeAhead::pinOf(Range chunks)
{
    return uint64_t(chunks.first) << 32 | uint64_t(chunks.last);
}

bool TTDecodeAhead::isPinned(uint64_t pin, int64_t chunk)
{
    return pin != kUnpinned && chunk >= int64_t(pin >> 32) && chunk <= int64_t(pin & 0xffffffffu);
}
