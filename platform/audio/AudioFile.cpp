// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioFile.h"

#include "platform/Mutex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// How one libsndfile sample encoding is described. Compressed encodings have
// no fixed size per frame (bytesPerSample 0).
struct SampleEncoding {
    int subtype;
    uint32_t formatID;
    uint32_t bytesPerSample;
    uint32_t flags;
};

constexpr uint32_t kSignedPacked = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
constexpr uint32_t kFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;

constexpr std::array kSampleEncodings {
    SampleEncoding { SF_FORMAT_PCM_S8, kAudioFormatLinearPCM, 1, kSignedPacked },
    SampleEncoding { SF_FORMAT_PCM_U8, kAudioFormatLinearPCM, 1, kAudioFormatFlagIsPacked },
    SampleEncoding { SF_FORMAT_PCM_16, kAudioFormatLinearPCM, 2, kSignedPacked },
    SampleEncoding { SF_FORMAT_PCM_24, kAudioFormatLinearPCM, 3, kSignedPacked },
    SampleEncoding { SF_FORMAT_PCM_32, kAudioFormatLinearPCM, 4, kSignedPacked },
    SampleEncoding { SF_FORMAT_FLOAT, kAudioFormatLinearPCM, 4, kFloatPacked },
    SampleEncoding { SF_FORMAT_DOUBLE, kAudioFormatLinearPCM, 8, kFloatPacked },
    SampleEncoding { SF_FORMAT_ULAW, fourCharCode("ulaw"), 1, 0 },
    SampleEncoding { SF_FORMAT_ALAW, fourCharCode("alaw"), 1, 0 },
    SampleEncoding { SF_FORMAT_IMA_ADPCM, fourCharCode("ima4"), 0, 0 },
    SampleEncoding { SF_FORMAT_MS_ADPCM, fourCharCode("msad"), 0, 0 },
    SampleEncoding { SF_FORMAT_GSM610, fourCharCode("gsm "), 0, 0 },
    SampleEncoding { SF_FORMAT_VOX_ADPCM, fourCharCode("vox "), 0, 0 },
    SampleEncoding { SF_FORMAT_NMS_ADPCM_16, fourCharCode("nms1"), 0, 0 },
    SampleEncoding { SF_FORMAT_NMS_ADPCM_24, fourCharCode("nms2"), 0, 0 },
    SampleEncoding { SF_FORMAT_NMS_ADPCM_32, fourCharCode("nms3"), 0, 0 },
    SampleEncoding { SF_FORMAT_G721_32, fourCharCode("g721"), 0, 0 },
    SampleEncoding { SF_FORMAT_G723_24, fourCharCode("g723"), 0, 0 },
    SampleEncoding { SF_FORMAT_G723_40, fourCharCode("g72X"), 0, 0 },
    SampleEncoding { SF_FORMAT_DWVW_12, fourCharCode("dwv1"), 0, 0 },
    SampleEncoding { SF_FORMAT_DWVW_16, fourCharCode("dwv2"), 0, 0 },
    SampleEncoding { SF_FORMAT_DWVW_24, fourCharCode("dwv3"), 0, 0 },
    SampleEncoding { SF_FORMAT_DWVW_N, fourCharCode("dwvn"), 0, 0 },
    SampleEncoding { SF_FORMAT_DPCM_8, fourCharCode("dpc1"), 0, 0 },
    SampleEncoding { SF_FORMAT_DPCM_16, fourCharCode("dpc2"), 0, 0 },
    SampleEncoding { SF_FORMAT_ALAC_16, fourCharCode("alac"), 0, 0 },
    SampleEncoding { SF_FORMAT_ALAC_20, fourCharCode("alac"), 0, 0 },
    SampleEncoding { SF_FORMAT_ALAC_24, fourCharCode("alac"), 0, 0 },
    SampleEncoding { SF_FORMAT_ALAC_32, fourCharCode("alac"), 0, 0 },
    SampleEncoding { SF_FORMAT_MPEG_LAYER_I, fourCharCode(".mp1"), 0, 0 },
    SampleEncoding { SF_FORMAT_MPEG_LAYER_II, fourCharCode(".mp2"), 0, 0 },
    SampleEncoding { SF_FORMAT_MPEG_LAYER_III, fourCharCode(".mp3"), 0, 0 },
};

struct Container {
    int majorFormat;
    uint32_t fileType;
};

// AIFF stands for both AIFF and AIFC here; MPEG streams take their code
// from the layer.
constexpr std::array kContainers {
    Container { SF_FORMAT_WAV, kAudioFileWAVEType },
    Container { SF_FORMAT_WAVEX, kAudioFileWAVEType },
    Container { SF_FORMAT_AIFF, kAudioFileAIFFType },
    Container { SF_FORMAT_AU, fourCharCode("NeXT") },
    Container { SF_FORMAT_PAF, fourCharCode("PAF ") },
    Container { SF_FORMAT_SVX, fourCharCode("8SVX") },
    Container { SF_FORMAT_NIST, fourCharCode("NIST") },
    Container { SF_FORMAT_VOC, fourCharCode("VOC ") },
    Container { SF_FORMAT_IRCAM, fourCharCode("IRCM") },
    Container { SF_FORMAT_W64, fourCharCode("W64f") },
    Container { SF_FORMAT_MAT4, fourCharCode("MAT4") },
    Container { SF_FORMAT_MAT5, fourCharCode("MAT5") },
    Container { SF_FORMAT_PVF, fourCharCode("PVF1") },
    Container { SF_FORMAT_XI, fourCharCode("XI  ") },
    Container { SF_FORMAT_HTK, fourCharCode("HTK ") },
    Container { SF_FORMAT_SDS, fourCharCode("SDS ") },
    Container { SF_FORMAT_AVR, fourCharCode("2BIT") },
    Container { SF_FORMAT_SD2, fourCharCode("Sd2f") },
    Container { SF_FORMAT_FLAC, fourCharCode("flac") },
    Container { SF_FORMAT_CAF, fourCharCode("caff") },
    Container { SF_FORMAT_WVE, fourCharCode("WVE ") },
    Container { SF_FORMAT_MPC2K, fourCharCode("MPC2") },
    Container { SF_FORMAT_RF64, fourCharCode("RF64") },
};

// libsndfile reads through these on the descriptor the service owns, so it
// never closes the descriptor itself: its own descriptor opening closes it on
// a failed open whatever it is told, and the service's close would then hit
// a descriptor another thread may have been given meanwhile.
int descriptorOf(void* userData)
{
    return *static_cast<const int*>(userData);
}

sf_count_t descriptorLength(void* userData)
{
    struct stat status {};
    return fstat(descriptorOf(userData), &status) == 0 ? sf_count_t(status.st_size) : -1;
}

sf_count_t descriptorSeek(sf_count_t offset, int whence, void* userData)
{
    return lseek(descriptorOf(userData), off_t(offset), whence);
}

sf_count_t descriptorRead(void* buffer, sf_count_t count, void* userData)
{
    sf_count_t done = 0;
    while (done < count) {
        ssize_t got = read(descriptorOf(userData), static_cast<char*>(buffer) + done, size_t(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

sf_count_t descriptorWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t descriptorTell(void* userData)
{
    return lseek(descriptorOf(userData), 0, SEEK_CUR);
}

SF_VIRTUAL_IO kDescriptorIO { descriptorLength, descriptorSeek, descriptorRead, descriptorWrite, descriptorTell };

// libsndfile keeps the reason for a failed open in one process-wide
// variable; opening under this lock keeps two threads (the player loading a
// record, the upload receiver checking one) from writing it at once.
Mutex openMutex;

// The form type of an IFF file ("AIFF", "AIFC"), read from bytes 8 to 11
// behind its "FORM" tag; 0 for any other file.
uint32_t readFormType(int descriptor)
{
    std::array<char, 12> header {};
    if (pread(descriptor, header.data(), header.size(), 0) != ssize_t(header.size())
        || std::memcmp(header.data(), "FORM", 4) != 0)
        return 0;
    const char formType[5] { header[8], header[9], header[10], header[11], '\0' };
    return fourCharCode(formType);
}

// Whether the file is an Ogg stream, perhaps behind ID3v2 tags (which
// libsndfile skips too). Such files are never handed to libsndfile: they are
// the Ogg decoder's, and libsndfile leaks memory on a damaged Vorbis stream.
bool isOggStream(int descriptor)
{
    off_t offset = 0;
    for (int tag = 0; tag < 8; ++tag) {
        std::array<unsigned char, 10> header {};
        if (pread(descriptor, header.data(), header.size(), offset) < 4)
            return false;
        if (std::memcmp(header.data(), "OggS", 4) == 0)
            return true;
        if (std::memcmp(header.data(), "ID3", 3) != 0)
            return false;
        // The tag's size is stored in 7 bits per byte; a footer adds 10 bytes.
        off_t size = (off_t(header[6] & 0x7f) << 21) | (off_t(header[7] & 0x7f) << 14)
            | (off_t(header[8] & 0x7f) << 7) | off_t(header[9] & 0x7f);
        offset += 10 + size + ((header[5] & 0x10) ? 10 : 0);
    }
    return false;
}

std::optional<AudioStreamBasicDescription> describe(SNDFILE* file, const SF_INFO& info)
{
    int subtype = info.format & SF_FORMAT_SUBMASK;
    // A FLAC file names the sample width it decodes to, but stores its data
    // compressed.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
        AudioStreamBasicDescription description;
        description.mSampleRate = info.samplerate;
        description.mFormatID = fourCharCode("flac");
        description.mChannelsPerFrame = uint32_t(info.channels);
        return description;
    }
    for (const SampleEncoding& encoding : kSampleEncodings) {
        if (encoding.subtype != subtype)
            continue;
        AudioStreamBasicDescription description;
        description.mSampleRate = info.samplerate;
        description.mFormatID = encoding.formatID;
        description.mFormatFlags = encoding.flags;
        description.mChannelsPerFrame = uint32_t(info.channels);
        description.mBitsPerChannel = encoding.bytesPerSample * 8;
        description.mBytesPerFrame = encoding.bytesPerSample * uint32_t(info.channels);
        description.mBytesPerPacket = description.mBytesPerFrame;
        description.mFramesPerPacket = encoding.bytesPerSample ? 1 : 0;
        // libsndfile knows whether the stored samples are in the machine's
        // byte order; that tells the order they are stored in.
        bool swapped = sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
        bool bigEndian = swapped != (std::endian::native == std::endian::big);
        if (encoding.bytesPerSample > 1 && bigEndian)
            description.mFormatFlags |= kAudioFormatFlagIsBigEndian;
        return description;
    }
    return std::nullopt;
}

std::optional<uint32_t> fileTypeCode(const SF_INFO& info, uint32_t formType)
{
    int majorFormat = info.format & SF_FORMAT_TYPEMASK;
    if (majorFormat == SF_FORMAT_MPEG) {
        switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_MPEG_LAYER_I: return fourCharCode("MPG1");
        case SF_FORMAT_MPEG_LAYER_II: return fourCharCode("MPG2");
        case SF_FORMAT_MPEG_LAYER_III: return kAudioFileMP3Type;
        default: return std::nullopt;
        }
    }
    if (majorFormat == SF_FORMAT_AIFF && formType == kAudioFileAIFCType)
        return kAudioFileAIFCType;
    for (const Container& container : kContainers) {
        if (container.majorFormat == majorFormat)
            return container.fileType;
    }
    return std::nullopt;
}

}

std::unique_ptr<AudioFile> AudioFile::open(const std::string& path)
{
    // Pipes and devices are refused before they are opened: opening one
    // could block or take data from a stream that the Ogg decoder may read
    // next. The file is checked again once open, in case it was replaced.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    std::unique_ptr<AudioFile> file(new AudioFile(descriptor));
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || isOggStream(descriptor)
        || !file->openSoundFile())
        return nullptr;
    return file;
}

AudioFile::AudioFile(int descriptor)
    : m_descriptor(descriptor)
{
}

AudioFile::~AudioFile()
{
    if (m_file)
        sf_close(m_file);
    close(m_descriptor);
}

bool AudioFile::openSoundFile()
{
    uint32_t formType = readFormType(m_descriptor);
    SF_INFO info {};
    {
        MutexLock lock(openMutex);
        m_file = sf_open_virtual(&kDescriptorIO, SFM_READ, &info, &m_descriptor);
    }
    // Should libsndfile find an Ogg stream where isOggStream did not.
    if (!m_file || (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG)
        return false;
    m_frames = info.frames;
    m_dataFormat = describe(m_file, info);
    m_fileFormat = fileTypeCode(info, formType);
    return true;
}

std::optional<uint64_t> AudioFile::audioDataByteCount() const
{
    if (!m_dataFormat || m_dataFormat->mBytesPerFrame == 0 || m_frames < 0)
        return std::nullopt;
    return uint64_t(m_frames) * m_dataFormat->mBytesPerFrame;
}

std::optional<uint32_t> AudioFile::readBytes(int64_t startingByte, uint32_t numberOfBytes, void* buffer)
{
    if (!m_dataFormat || m_dataFormat->mBytesPerFrame == 0 || m_frames < 0)
        return std::nullopt;
    const int64_t bytesPerFrame = m_dataFormat->mBytesPerFrame;
    if (startingByte < 0 || startingByte % bytesPerFrame != 0)
        return std::nullopt;
    int64_t frame = startingByte / bytesPerFrame;
    if (frame >= m_frames)
        return 0;
    // Whole frames only, and none past the last: libsndfile would hand out
    // the partial frame at the end of a truncated file.
    int64_t frames = std::min<int64_t>(numberOfBytes / bytesPerFrame, m_frames - frame);
    if (frames == 0)
        return 0;
    if (sf_seek(m_file, frame, SEEK_SET) != frame)
        return std::nullopt;
    sf_count_t delivered = sf_read_raw(m_file, buffer, frames * bytesPerFrame);
    if (delivered < 0)
        return std::nullopt;
    return uint32_t(delivered - delivered % bytesPerFrame);
}

}
