// SPDX-License-Identifier: GPL-3.0-or-later
// Uploaded files from the network end up in the record reader: any bytes
// must open (or be refused) and read without a memory fault, undefined
// behaviour or a read that overruns what was asked.

#include "audio/TTAudioFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& recordPath()
{
    static const std::string path = "/tmp/solmira-fuzz-" + std::to_string(getpid()) + ".rec";
    return path;
}

void removeRecord()
{
    std::remove(recordPath().c_str());
}

bool writeRecord(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(recordPath().c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Reads `bytes` at `position` into a buffer of exactly that size (so that
// AddressSanitizer sees any overrun) and checks the count delivered.
uint32_t checkedRead(TTAudioFile& file, uint32_t bytes, int64_t position)
{
    std::vector<unsigned char> buffer(bytes);
    uint32_t delivered = file.readBytes(bytes, position, buffer.data());
    if (delivered > bytes || (file.isLoaded() && delivered % 4 != 0))
        std::abort();
    return delivered;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool cleanUp = std::atexit(removeRecord) == 0;
    (void)cleanUp;
    if (!writeRecord(data, size))
        return 0;

    TTAudioFile file(recordPath());
    if (file.isLoaded() != (file.errString() == nullptr))
        std::abort();
    if (file.fileType() == TTAudioFile::kFileTypeNone)
        return 0;

    const uint32_t halfSecond = 44100 * 4 / 2;
    int64_t total = int64_t(file.bytesInFile() / 4 * 4);
    checkedRead(file, 8, 0);
    checkedRead(file, 8, 4);
    checkedRead(file, halfSecond, total / 8 * 4);
    checkedRead(file, 64, total - 8);
    checkedRead(file, 64, total);
    checkedRead(file, 64, total + 400);
    checkedRead(file, 8, -4);
    // The player's way: half a second at a time from the start, to the end.
    int64_t position = 0;
    for (int step = 0; step < 32; ++step) {
        uint32_t delivered = checkedRead(file, halfSecond, position);
        if (delivered == 0)
            break;
        position += delivered;
    }
    return 0;
}
