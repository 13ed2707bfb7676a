// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioFile.h"

#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using fixtures::TemporaryDirectory;
namespace fs = std::filesystem;

// Checks how AudioFile identifies, describes and reads sound files that the fixtures write into a
// temporary directory. Two parameterised suites run one row per container or sample format and
// compare the type code, then the stream description and byte count. Single tests cover what
// open() refuses and how readBytes() keeps to whole frames. codeText() spells a 32-bit type code
// as four characters, highest byte first, so 0x57415645 reads WAVE, which makes a mismatch
// readable.
std::string codeText(std::optional<uint32_t> code)
{
    if (!code)
        return "(none)";
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text.push_back(char((*code >> shift) & 0xff));
    return text;
}

// `name` also ends up in the test's name through the generator below, so it has to be unique and
// made of letters, digits or underscores.
struct Container {
    std::string name;
    int format;
    int sampleRate;
    std::string fileType;
};

// GoogleTest prints a parameter with this operator; without it the struct would show up as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Container& c)
{
    return out << c.name;
}

class AudioFileContainers : public testing::TestWithParam<Container> {};

TEST_P(AudioFileContainers, ReportsTheFileTypeCode)
{
    TemporaryDirectory directory;
    // The name has no extension, so the type can only come from the file's contents.
    fs::path path = directory.file("record");
    ASSERT_TRUE(fixtures::writeSoundFile(path, GetParam().format, GetParam().sampleRate, 2,
        fixtures::sineSamples(4410, 2, GetParam().sampleRate)));
    std::unique_ptr<platform::AudioFile> file = platform::AudioFile::open(path.string());
    ASSERT_TRUE(file);
    EXPECT_EQ(codeText(file->fileFormat()), GetParam().fileType);
}

// The code names the container and not the encoding of the samples: plain and extensible WAVE
// share one, and so do the integer and float AIFC rows.
INSTANTIATE_TEST_SUITE_P(Files, AudioFileContainers,
    testing::Values(Container { "Wave", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, "WAVE" },
        Container { "WaveExtensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, "WAVE" },
        Container { "Aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, "AIFF" },
        // libsndfile stores little-endian AIFF data as AIFC ("sowt").
        Container { "Aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 44100, "AIFC" },
        Container { "AifcFloat", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 44100, "AIFC" },
        Container { "Mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, "MPG3" },
        Container { "Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, "flac" },
        Container { "SunAu", SF_FORMAT_AU | SF_FORMAT_PCM_16, 44100, "NeXT" },
        Container { "CoreAudio", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 44100, "caff" },
        Container { "Rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 44100, "RF64" }),
    [](const testing::TestParamInfo<Container>& info) { return info.param.name; });

// What dataFormat() has to report for one kind of file. The flags are a sum of Core Audio bits: 1
// float, 2 big-endian, 4 signed integer, 8 packed. So 12 is packed signed little-endian, 14 the
// same big-endian, 9 packed float and 8 packed unsigned.
struct StoredFormat {
    std::string name;
    int format;
    int channels;
    uint32_t formatFlags;
    uint32_t bytesPerFrame;
    uint32_t bitsPerChannel;
};

std::ostream& operator<<(std::ostream& out, const StoredFormat& c)
{
    return out << c.name;
}

class AudioFileDataFormat : public testing::TestWithParam<StoredFormat> {};

TEST_P(AudioFileDataFormat, DescribesTheSamplesAsStored)
{
    const StoredFormat& c = GetParam();
    TemporaryDirectory directory;
    fs::path path = directory.file("record");
    // Odd on purpose of the sizes: the 24-bit mono row then has 1001 * 3 = 3003 bytes of audio,
    // which AIFF pads to an even length, and the byte count must leave the padding out.
    const int64_t frames = 1001;
    ASSERT_TRUE(fixtures::writeSoundFile(path, c.format, 22050, c.channels, fixtures::patternSamples(frames, c.channels)));
    std::unique_ptr<platform::AudioFile> file = platform::AudioFile::open(path.string());
    ASSERT_TRUE(file);
    std::optional<AudioStreamBasicDescription> format = file->dataFormat();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->mSampleRate, 22050);
    EXPECT_EQ(format->mChannelsPerFrame, uint32_t(c.channels));
    EXPECT_EQ(format->mFormatFlags, c.formatFlags);
    // Channels times bytes per sample, so 24-bit stereo gives 2 * 3 = 6. In PCM a packet is a
    // single frame, hence the same figure for both.
    EXPECT_EQ(format->mBytesPerFrame, c.bytesPerFrame);
    EXPECT_EQ(format->mBytesPerPacket, c.bytesPerFrame);
    EXPECT_EQ(format->mBitsPerChannel, c.bitsPerChannel);
    // Zero marks the compressed rows, FLAC and IMA ADPCM. Their frames have no fixed size in
    // bytes, so the byte count and the read both have to come back without a value, not as 0.
    if (c.bytesPerFrame) {
        EXPECT_EQ(format->mFormatID, kAudioFormatLinearPCM);
        EXPECT_EQ(format->mFramesPerPacket, 1u);
        EXPECT_EQ(file->audioDataByteCount(), uint64_t(frames * c.bytesPerFrame));
    } else {
        EXPECT_FALSE(file->audioDataByteCount());
        unsigned char buffer[64];
        EXPECT_FALSE(file->readBytes(0, sizeof buffer, buffer));
    }
}

// The little-endian AIFC row expects 12 where the plain AIFF one expects 14: the flags follow the
// byte order in the file, not the container.
INSTANTIATE_TEST_SUITE_P(Files, AudioFileDataFormat,
    testing::Values(StoredFormat { "Wave16Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 12, 4, 16 },
        StoredFormat { "Wave16Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 12, 2, 16 },
        StoredFormat { "Wave24Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 12, 6, 24 },
        StoredFormat { "Wave8UnsignedStereo", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 8, 2, 8 },
        StoredFormat { "WaveFloatStereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 9, 8, 32 },
        StoredFormat { "Aiff16Stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 14, 4, 16 },
        StoredFormat { "Aiff24Mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 14, 3, 24 },
        StoredFormat { "Aifc16LittleEndian", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2, 12, 4, 16 },
        StoredFormat { "Flac16Stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 0, 0, 0 },
        StoredFormat { "WaveImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 0, 0, 0 }),
    [](const testing::TestParamInfo<StoredFormat>& info) { return info.param.name; });

TEST(AudioFileOpen, LeavesOggStreamsToTheOggDecoder)
{
    TemporaryDirectory directory;
    // Both files are named .wav, so the refusal has to come from looking at the contents.
    fs::path vorbis = directory.file("vorbis.wav");
    fs::path opus = directory.file("opus.wav");
    ASSERT_TRUE(fixtures::writeOggVorbis(vorbis, 44100, 2, fixtures::sineSamples(4410, 2, 44100)));
    // Written at 48000 because Opus does not take 44100.
    ASSERT_TRUE(fixtures::writeSoundFile(opus, SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, fixtures::sineSamples(4800, 2, 48000)));
    EXPECT_FALSE(platform::AudioFile::open(vorbis.string()));
    EXPECT_FALSE(platform::AudioFile::open(opus.string()));

    // Behind an ID3v2 tag (ten bytes of header, ten of padding), and cut
    // short: libsndfile would leak its Vorbis state on it (the sanitizer
    // build tells).
    fs::path tagged = directory.file("tagged.mp3");
    // The last four header bytes give the length of what follows the header, seven bits to a byte,
    // here 10. The resize fills those ten with zeros, so the Ogg stream begins at byte 20.
    std::vector<unsigned char> bytes { 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 10 };
    bytes.resize(20, 0);
    std::vector<unsigned char> stream = fixtures::encodeOggVorbis(44100, 2, fixtures::sineSamples(4410, 2, 44100));
    // A hundred bytes keep the start of the Ogg stream but end well before the Vorbis headers are
    // complete.
    bytes.insert(bytes.end(), stream.begin(), stream.begin() + 100);
    ASSERT_TRUE(fixtures::writeBytes(tagged, bytes.data(), bytes.size()));
    EXPECT_FALSE(platform::AudioFile::open(tagged.string()));
}

TEST(AudioFileOpen, RefusesWhatIsNoRegularFileWithoutWaitingForIt)
{
    TemporaryDirectory directory;
    fs::path pipe = directory.file("pipe.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(platform::AudioFile::open(pipe.string())); // no writer: a blocking open would hang here
    EXPECT_FALSE(platform::AudioFile::open(directory.path().string()));
    EXPECT_FALSE(platform::AudioFile::open(directory.file("missing.wav").string()));
}

TEST(AudioFileRead, NeverDeliversTheLastPartialFrameOfATruncatedFile)
{
    TemporaryDirectory directory;
    fs::path path = directory.file("cut.wav");
    const int64_t frames = 100;
    std::vector<int16_t> samples = fixtures::patternSamples(frames, 2);
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, samples));
    // A 16-bit stereo frame takes 4 bytes, so 398 of the 400 bytes of audio remain: 99 whole
    // frames and half of another. The header is left alone and still announces 100 frames.
    fs::resize_file(path, fs::file_size(path) - 2);

    std::unique_ptr<platform::AudioFile> file = platform::AudioFile::open(path.string());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->audioDataByteCount(), uint64_t((frames - 1) * 4));
    // Larger than the audio, so the file sets the limit and not the buffer: 416 bytes are asked
    // for and 396 arrive.
    std::vector<unsigned char> buffer(frames * 4 + 16);
    EXPECT_EQ(file->readBytes(0, uint32_t(buffer.size()), buffer.data()), uint32_t((frames - 1) * 4));
    // Starts at byte 392 and asks for two frames, of which only frame 98 is whole.
    EXPECT_EQ(file->readBytes((frames - 2) * 4, 8, buffer.data()), 4u);
    // Byte 396 is where the whole frames end. Reading there succeeds with 0 bytes and is no
    // failure.
    EXPECT_EQ(file->readBytes((frames - 1) * 4, 8, buffer.data()), 0u);
    std::vector<unsigned char> expected = fixtures::littleEndianBytes(samples);
    // The buffer still begins with frame 98 from the read at byte 392, as the one after it
    // delivered nothing.
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 4, expected.begin() + (frames - 2) * 4));
}

TEST(AudioFileRead, DeliversWholeFramesFromFrameBoundariesOnly)
{
    TemporaryDirectory directory;
    fs::path path = directory.file("record.aiff");
    std::vector<int16_t> samples = fixtures::patternSamples(10, 2);
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, samples));
    std::unique_ptr<platform::AudioFile> file = platform::AudioFile::open(path.string());
    ASSERT_TRUE(file);
    unsigned char buffer[16];
    // Seven bytes have room for one 4-byte frame, three for none. A request too small for a frame
    // yields 0 and does not fail.
    EXPECT_EQ(file->readBytes(0, 7, buffer), 4u);
    EXPECT_EQ(file->readBytes(0, 3, buffer), 0u);
    // An offset inside a frame or before the start fails and gives no value, unlike the 0 above.
    EXPECT_FALSE(file->readBytes(2, 8, buffer));
    EXPECT_FALSE(file->readBytes(-4, 8, buffer));
    // Stored big-endian: the service hands the bytes out as they are.
    ASSERT_EQ(file->readBytes(4, 4, buffer), 4u);
    // Byte 4 is the start of frame 1, whose left sample is samples[2] in the interleaved data.
    // Big-endian puts its high byte first.
    EXPECT_EQ(buffer[0], uint8_t(uint16_t(samples[2]) >> 8));
    EXPECT_EQ(buffer[1], uint8_t(uint16_t(samples[2]) & 0xff));
}

}
