// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTAudioFile.h"

#include "audio/TTMP3.h"
#include "platform/audio/AudioFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The one sample layout the player plays: 16-bit signed stereo in the
// machine's (little-endian) order, one frame per packet.
AudioStreamBasicDescription presetFormat()
{
    AudioStreamBasicDescription format;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    format.mBytesPerFrame = 4;
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBitsPerChannel = 16;
    return format;
}

bool isSupportedSampleRate(double rate)
{
    return rate == 8000 || rate == 22050 || rate == 44100 || rate == 48000;
}

// Opens the file for reading without waiting: opening a named pipe waits
// for a writer, for ever if there is none, and the main thread with it.
// Reads wait as usual afterwards, so a pipe that is being fed is read as it
// comes and one without a writer reads as empty.
FILE* openWithoutWaiting(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    const int flags = fcntl(descriptor, F_GETFL);
    FILE* stream = flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0 ? nullptr : fdopen(descriptor, "rb");
    if (!stream)
        close(descriptor);
    return stream;
}

void swapBytePairs(void* buffer, uint32_t bytes)
{
    auto* data = static_cast<unsigned char*>(buffer);
    for (uint32_t index = 0; index + 1 < bytes; index += 2)
        std::swap(data[index], data[index + 1]);
}

}

TTAudioFile::TTAudioFile(const std::string& path)
    : m_filename(path)
    , m_format(presetFormat())
{
    // The kind is decided by what the audio-file service and then the Ogg
    // decoder accept, never by the file name.
    m_fileID = platform::AudioFile::open(path);
    bool opened = m_fileID ? takeAudioFile() : openOgg();
    if (opened)
        check();
}

TTAudioFile::~TTAudioFile()
{
    if (m_oggFile)
        ov_clear(m_oggFile.get());
}

bool TTAudioFile::takeAudioFile()
{
    m_format = {};
    std::optional<AudioStreamBasicDescription> dataFormat = m_fileID->dataFormat();
    if (!dataFormat) {
        setError("Can't read audio properties");
        return false;
    }
    m_format = *dataFormat;

    std::optional<uint32_t> fileFormat = m_fileID->fileFormat();
    if (fileFormat == platform::kAudioFileMP3Type) {
        m_fileID.reset();
        m_ttMP3File = std::make_unique<TTMP3>(m_filename);
        // The MP3 reader accepts no file yet, so an MP3 record is refused.
        if (!m_ttMP3File->isMP3File())
            setError("MP3 not supported yet");
        return false;
    }
    if (fileFormat != platform::kAudioFileAIFFType && fileFormat != platform::kAudioFileWAVEType) {
        setError("Unsupported audio format");
        return false;
    }

    // Reads swap big-endian samples, so the description says what they
    // deliver: the machine's order.
    m_isBigEndian = (m_format.mFormatFlags & kAudioFormatFlagIsBigEndian) != 0;
    m_format.mFormatFlags &= ~kAudioFormatFlagIsBigEndian;
    m_fileType = kFileTypeAudioFile;
    return true;
}

bool TTAudioFile::openOgg()
{
    FILE* stream = openWithoutWaiting(m_filename);
    if (!stream) {
        setError("Audio format not recognised");
        return false;
    }
    m_oggFile = std::make_unique<OggVorbis_File>();
    if (ov_open(stream, m_oggFile.get(), nullptr, 0) < 0) {
        // A failed open leaves the stream to its caller and nothing to clear.
        std::fclose(stream);
        m_oggFile.reset();
        setError("Audio format not recognised");
        return false;
    }
    const vorbis_info* info = ov_info(m_oggFile.get(), -1);
    if (!info) {
        setError("Audio format not recognised");
        return false;
    }
    m_format.mSampleRate = double(info->rate);
    m_format.mChannelsPerFrame = uint32_t(info->channels);

    if (ov_seekable(m_oggFile.get()) == 0) {
        setError("Couldn't open Ogg file");
        std::fputs("OGG file not seekable\n", stdout);
        return false;
    }
    m_fileType = kFileTypeOgg;
    return true;
}

void TTAudioFile::check()
{
    if (m_format.mBytesPerFrame != 4)
        setError("Unsupported file format");
    else if (!isSupportedSampleRate(m_format.mSampleRate))
        setError("Unsupported sample rate");
    else if (m_format.mChannelsPerFrame != 2)
        setError("Only stereo records can be played");
    else
        m_isLoaded = true;
}

uint64_t TTAudioFile::bytesInFile()
{
    if (m_fileType == kFileTypeAudioFile)
        return m_fileID->audioDataByteCount().value_or(0);
    if (m_fileType == kFileTypeOgg) {
        ogg_int64_t frames = ov_pcm_total(m_oggFile.get(), -1);
        return frames < 0 ? 0 : uint64_t(frames) * m_format.mBytesPerPacket;
    }
    return 0;
}

uint32_t TTAudioFile::readBytes(uint32_t bytes, int64_t fromByte, void* intoBuffer)
{
    if (m_fileType == kFileTypeAudioFile)
        return readAudioFile(bytes, fromByte, intoBuffer);
    if (m_fileType == kFileTypeOgg)
        return readOgg(bytes, fromByte, intoBuffer);
    return 0;
}

uint32_t TTAudioFile::readAudioFile(uint32_t bytes, int64_t fromByte, void* intoBuffer)
{
    uint32_t delivered = m_fileID->readBytes(fromByte, bytes, intoBuffer).value_or(0);
    if (m_isBigEndian)
        swapBytePairs(intoBuffer, delivered);
    return delivered;
}

uint32_t TTAudioFile::readOgg(uint32_t bytes, int64_t fromByte, void* intoBuffer)
{
    // Division truncates towards zero: a position just before the start
    // would otherwise read the first frame.
    if (fromByte < 0)
        return 0;
    int64_t frame = fromByte / int64_t(m_format.mBytesPerPacket);
    // Seeking makes libvorbisfile decode again from the page before the
    // frame; the player mostly reads on from where it stopped, which needs
    // none. The decoder's own count is asked, not one kept from the bytes
    // delivered: in a chained stream a link of another layout (mono, say)
    // delivers bytes that are not stereo frames.
    if (ov_pcm_tell(m_oggFile.get()) != frame && ov_pcm_seek(m_oggFile.get(), frame) != 0)
        return 0;
    auto* destination = static_cast<char*>(intoBuffer);
    uint32_t delivered = 0;
    int section = 0;
    while (delivered < bytes) {
        int wanted = int(std::min<uint32_t>(bytes - delivered, INT_MAX));
        long decoded = ov_read(m_oggFile.get(), destination + delivered, wanted, 0, 2, 1, &section);
        // A damaged or missing page is a hole in the stream: what it held is
        // lost, and decoding goes on with the pages after it.
        if (decoded == OV_HOLE)
            continue;
        if (decoded <= 0)
            break;
        delivered += uint32_t(decoded);
    }
    // The caller only ever gets whole frames, also from a link whose
    // samples do not fill them.
    uint32_t partial = delivered % m_format.mBytesPerPacket;
    return delivered - partial;
}
