// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTAudioFile.h"

#include "tests/audio/PipeFeeder.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/support/ProcessCounters.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <random>

namespace {

using fixtures::TemporaryDirectory;
namespace fs = std::filesystem;

// Checks which records TTAudioFile opens or refuses, and which bytes readBytes delivers from them.
// Small factories return a Writer, a deferred function that creates a record at a path, so a table
// row carries its own way of making the input. Opening tests compare error text, kind and format,
// and count open descriptors around a scope that destroys the reader. PCM reads are compared with
// the samples that were written, Ogg Vorbis reads with another decode, because that coding is
// lossy. Further cases damage a page, change the channel count midway or use a named pipe.
std::string errorText(const TTAudioFile& file)
{
    return file.errString() ? file.errString() : "";
}

// Everything the reader delivers from `position` on, in reads of `step` bytes.
std::vector<unsigned char> readAll(TTAudioFile& file, int64_t position = 0, uint32_t step = 1 << 20)
{
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> chunk(step);
    // A short read does not end the loop: the position moves on by what was delivered and the rest
    // is asked for again. Only a read that delivers 0 bytes ends it.
    while (uint32_t delivered = file.readBytes(step, position, chunk.data())) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + delivered);
        position += delivered;
    }
    return bytes;
}

using Writer = std::function<bool(const fs::path&)>;

// The lambda captures by value because it runs long after this call has returned, when the test
// that owns the table row creates its record. Nothing is written here.
Writer soundFile(int format, int rate, int channels, int64_t frames = 4410)
{
    return [=](const fs::path& path) {
        return fixtures::writeSoundFile(path, format, rate, channels, fixtures::sineSamples(frames, channels, rate));
    };
}

Writer oggVorbis(int rate, int channels, int64_t frames = 4410)
{
    return [=](const fs::path& path) {
        return fixtures::writeOggVorbis(path, rate, channels, fixtures::sineSamples(frames, channels, rate));
    };
}

Writer text(const std::string& content)
{
    return [=](const fs::path& path) { return fixtures::writeText(path, content); };
}

// create_directory answers true only when it made the directory, which holds in the fresh
// temporary directory of each case, so the test's check on the writer passes.
Writer directoryNamedLikeRecord()
{
    return [](const fs::path& path) { return fs::create_directory(path); };
}

// Answers success without creating anything, so the test gets past its check on the writer and the
// reader meets a path that does not exist.
Writer nothing()
{
    return [](const fs::path&) { return true; };
}

// Without an endian flag libsndfile uses the container's own byte order: little-endian for WAV,
// big-endian for AIFF. The cases rely on this for the order they expect the reader to report.
constexpr int kWave16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kAiff16 = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;

struct OpeningCase {
    std::string name;
    std::string fileName;
    Writer write;
    const char* error;     // nullptr: the record loads
    uint16_t fileType;     // a record failing the checks keeps its kind
    double sampleRate;     // of a loaded record
    uint64_t frames;       // of a loaded record
    // The order of the samples as stored in the file. It is compared for loaded records only, so
    // its value in a refused row has no effect.
    bool isBigEndian;
};

// gtest prints a parameter through this operator when a case fails; without it the report would
// show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const OpeningCase& c)
{
    return out << c.name;
}

const OpeningCase kOpeningCases[] = {
    { "Wave8000", "a.wav", soundFile(kWave16, 8000, 2, 800), nullptr, TTAudioFile::kFileTypeAudioFile, 8000, 800, false },
    { "Wave22050", "a.wav", soundFile(kWave16, 22050, 2), nullptr, TTAudioFile::kFileTypeAudioFile, 22050, 4410, false },
    { "Wave44100", "a.wav", soundFile(kWave16, 44100, 2), nullptr, TTAudioFile::kFileTypeAudioFile, 44100, 4410, false },
    { "Wave48000", "a.wav", soundFile(kWave16, 48000, 2), nullptr, TTAudioFile::kFileTypeAudioFile, 48000, 4410, false },
    { "WaveExtensible", "a.wav", soundFile(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 2), nullptr, TTAudioFile::kFileTypeAudioFile, 44100, 4410, false },
    { "Aiff", "a.aiff", soundFile(kAiff16, 44100, 2), nullptr, TTAudioFile::kFileTypeAudioFile, 44100, 4410, true },
    { "OggVorbis", "a.ogg", oggVorbis(44100, 2), nullptr, TTAudioFile::kFileTypeOgg, 44100, 4410, false },
    { "OggVorbis8000", "a.ogg", oggVorbis(8000, 2, 800), nullptr, TTAudioFile::kFileTypeOgg, 8000, 800, false },
    { "OggVorbis48000", "a.ogg", oggVorbis(48000, 2), nullptr, TTAudioFile::kFileTypeOgg, 48000, 4410, false },
    // The kind comes from the content, never from the name.
    { "OggNamedWave", "a.wav", oggVorbis(44100, 2), nullptr, TTAudioFile::kFileTypeOgg, 44100, 4410, false },
    { "WaveNamedOgg", "a.ogg", soundFile(kWave16, 44100, 2), nullptr, TTAudioFile::kFileTypeAudioFile, 44100, 4410, false },

    { "AifcLittleEndian", "a.aif", soundFile(kAiff16 | SF_ENDIAN_LITTLE, 44100, 2), "Unsupported audio format", 0, 0, 0, false },
    { "Mp3", "a.mp3", soundFile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2), "MP3 not supported yet", 0, 0, 0, false },
    { "Flac", "a.flac", soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2), "Unsupported audio format", 0, 0, 0, false },
    { "SunAu", "a.au", soundFile(SF_FORMAT_AU | SF_FORMAT_PCM_16, 44100, 2), "Unsupported audio format", 0, 0, 0, false },
    // Frame size is checked before the channels: a mono WAVE has two bytes per frame.
    { "WaveMono", "a.wav", soundFile(kWave16, 44100, 1), "Unsupported file format", TTAudioFile::kFileTypeAudioFile, 0, 0, false },
    { "Wave24Bit", "a.wav", soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2), "Unsupported file format", TTAudioFile::kFileTypeAudioFile, 0, 0, false },
    { "Wave96000", "a.wav", soundFile(kWave16, 96000, 2), "Unsupported sample rate", TTAudioFile::kFileTypeAudioFile, 0, 0, false },
    { "Wave32000", "a.wav", soundFile(kWave16, 32000, 2), "Unsupported sample rate", TTAudioFile::kFileTypeAudioFile, 0, 0, false },
    // An Ogg stream keeps the preset four bytes per frame, so mono fails on the channels.
    { "OggMono", "a.ogg", oggVorbis(44100, 1), "Only stereo records can be played", TTAudioFile::kFileTypeOgg, 0, 0, false },
    { "Ogg32000", "a.ogg", oggVorbis(32000, 2), "Unsupported sample rate", TTAudioFile::kFileTypeOgg, 0, 0, false },
    { "OggOpus", "a.ogg", soundFile(SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2), "Audio format not recognised", 0, 0, 0, false },
    { "TextNamedLikeRecord", "notes.wav", text("These are not the records you are looking for.\n"), "Audio format not recognised", 0, 0, 0, false },
    { "EmptyFile", "empty.aif", text(""), "Audio format not recognised", 0, 0, 0, false },
    { "Directory", "folder.ogg", directoryNamedLikeRecord(), "Audio format not recognised", 0, 0, 0, false },
    { "MissingPath", "missing.ogg", nothing(), "Audio format not recognised", 0, 0, 0, false },
};

class TTAudioFileOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(TTAudioFileOpening, LoadsOrRefusesWithTheRightText)
{
    // Each row runs in a directory of its own, so rows can share a file name such as a.wav.
    const OpeningCase& c = GetParam();
    TemporaryDirectory directory;
    fs::path path = directory.file(c.fileName);
    ASSERT_TRUE(c.write(path));
    // Counted after the record is written and before the reader exists, so that a difference at
    // the end comes from the reader.
    size_t descriptorsBefore = testsupport::openDescriptorCount();
    {
        // The inner scope destroys the reader before the descriptors are counted again. Declared
        // outside it, a loaded record could still hold its file open at that point.
        TTAudioFile file(path.string());
        EXPECT_EQ(file.filename(), path.string());
        EXPECT_EQ(errorText(file), c.error ? c.error : "");
        EXPECT_EQ(file.isLoaded(), c.error == nullptr);
        EXPECT_EQ(file.fileType(), c.fileType);
        if (!c.error) {
            AudioStreamBasicDescription format = file.format();
            EXPECT_EQ(format.mSampleRate, c.sampleRate);
            EXPECT_EQ(format.mFormatID, kAudioFormatLinearPCM);
            // The flags are the same for every loaded row, the big-endian AIFF included: the
            // format describes the bytes as delivered, while isBigEndian tells how they are
            // stored.
            EXPECT_EQ(format.mFormatFlags, 12u);
            EXPECT_EQ(format.mBytesPerFrame, 4u);
            EXPECT_EQ(format.mBytesPerPacket, 4u);
            EXPECT_EQ(format.mFramesPerPacket, 1u);
            EXPECT_EQ(format.mChannelsPerFrame, 2u);
            EXPECT_EQ(format.mBitsPerChannel, 16u);
            EXPECT_EQ(file.isBigEndian(), c.isBigEndian);
            // Four bytes per frame, two channels of 16 bits: 4410 frames make 17640 bytes, 800
            // frames 3200. For Ogg Vorbis this is the decoded size, not the size on disk.
            EXPECT_EQ(file.bytesInFile(), c.frames * 4);
        } else if (c.fileType == TTAudioFile::kFileTypeNone) {
            // Only for records whose kind was never settled. Those refused by a later check keep
            // their kind, and nothing is asserted here about their size or reads.
            EXPECT_EQ(file.bytesInFile(), 0u);
            unsigned char buffer[16] {};
            EXPECT_EQ(file.readBytes(sizeof buffer, 0, buffer), 0u);
        }
    }
    EXPECT_EQ(testsupport::openDescriptorCount(), descriptorsBefore) << "the reader left a file open";
}

// The name function gives readable test names in place of indices. gtest accepts only letters,
// digits and underscores there and needs each name to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Records, TTAudioFileOpening, testing::ValuesIn(kOpeningCases),
    [](const testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

// Shares its suite name with the parameterised tests without clashing, since those are registered
// with the prefix Records/.
TEST(TTAudioFileOpening, RefusesAnOggStreamThatCannotSeekAndClosesIt)
{
    TemporaryDirectory directory;
    fs::path path = directory.file("stream.ogg");
    size_t descriptorsBefore = testsupport::openDescriptorCount();
    {
        // Declared before the reader, the feeder is destroyed after it, and both are gone by the
        // time the descriptors are counted again.
        fixtures::PipeFeeder feeder(path, fixtures::encodeOggVorbis(44100, 2, fixtures::sineSamples(4410, 2, 44100)));
        ASSERT_TRUE(feeder.isReady());
        // The capture has to start before the constructor runs, because opening takes place there
        // and the expected message is printed during it.
        testing::internal::CaptureStdout();
        TTAudioFile file(path.string());
        std::string console = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(file.isLoaded());
        EXPECT_EQ(errorText(file), "Couldn't open Ogg file");
        EXPECT_EQ(console, "OGG file not seekable\n");
        EXPECT_EQ(file.bytesInFile(), 0u);
    }
    EXPECT_EQ(testsupport::openDescriptorCount(), descriptorsBefore);
}

// Opens `path` on a thread of its own and answers its refusal text, or none
// when opening did not end within ten seconds: then the named pipe `pipe`
// gets a writer for a moment, which ends a wait for one, so the test goes on.
std::optional<std::string> refusalWithinTenSeconds(const fs::path& path, const fs::path& pipe)
{
    std::promise<std::string> refusal;
    std::future<std::string> answer = refusal.get_future();
    // The captured references stay valid because the thread is joined on every path before this
    // function returns. The join also waits for the reader's destructor, which runs after
    // set_value, so a caller may count descriptors right afterwards.
    std::thread opener([&] {
        TTAudioFile file(path.string());
        refusal.set_value(file.isLoaded() ? "loaded" : errorText(file));
    });
    const bool ended = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended) {
        // With O_NONBLOCK this open cannot itself hang: a write-only open of a pipe that nobody
        // has open for reading fails at once, hence the check before closing.
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            close(writer);
    }
    opener.join();
    // An answer that came only after the writer's help is thrown away, so a late refusal with the
    // right text still fails the test.
    if (!ended)
        return std::nullopt;
    return answer.get();
}

TEST(TTAudioFileOpening, RefusesANamedPipeWithoutAWriterAtOnce)
{
    TemporaryDirectory directory;
    const fs::path pipe = directory.file("pipe.ogg");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The second path reaches the same pipe through a symbolic link and under another extension,
    // so neither the directory entry nor the name gives the pipe away.
    const fs::path link = directory.file("link.wav");
    fs::create_symlink(pipe, link);
    size_t descriptorsBefore = testsupport::openDescriptorCount();
    for (const fs::path& path : { pipe, link }) {
        SCOPED_TRACE(path.filename().string());
        // Comparing optionals keeps two failures apart: no value means that opening hung, another
        // text means that it was refused for a different reason.
        EXPECT_EQ(refusalWithinTenSeconds(path, pipe), std::optional<std::string>("Audio format not recognised"));
    }
    EXPECT_EQ(testsupport::openDescriptorCount(), descriptorsBefore);
}

// Where each page of an Ogg stream begins.
std::vector<size_t> oggPageStarts(const std::vector<unsigned char>& bytes)
{
    std::vector<size_t> starts;
    // The bound is written as a sum because size() - 4 would wrap round for fewer than four bytes.
    // Such input gives no starts.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        if (std::memcmp(&bytes[at], "OggS", 4) == 0)
            starts.push_back(at);
    }
    return starts;
}

TEST(TTAudioFileDamagedOgg, ReadsOnPastADamagedPageToTheEnd)
{
    TemporaryDirectory directory;
    std::vector<unsigned char> bytes = fixtures::encodeOggVorbis(44100, 2, fixtures::sineSamples(12 * 44100, 2, 44100));
    const fs::path clean = directory.file("clean.ogg");
    ASSERT_TRUE(fixtures::writeBytes(clean, bytes.data(), bytes.size()));
    TTAudioFile reference(clean.string());
    ASSERT_TRUE(reference.isLoaded()) << errorText(reference);
    const std::vector<unsigned char> decoded = readAll(reference);

    // One byte changed in the body of a page in the middle: its checksum
    // fails, the decoder drops the page and reports a hole.
    const std::vector<size_t> pages = oggPageStarts(bytes);
    // Ensures that the page after the middle one exists: with 8 pages the middle is index 4 and
    // its successor index 5. It also keeps the damage well away from the headers at the start of
    // the stream, without which the file would not open.
    ASSERT_GE(pages.size(), 8u);
    const size_t middle = pages.size() / 2;
    // Halfway between two page starts lies in the body: starts at 40000 and 44000 give byte 42000.
    // XOR with a non-zero value changes the byte whatever it held.
    bytes[(pages[middle] + pages[middle + 1]) / 2] ^= 0x55;
    const fs::path damaged = directory.file("damaged.ogg");
    ASSERT_TRUE(fixtures::writeBytes(damaged, bytes.data(), bytes.size()));
    TTAudioFile file(damaged.string());
    ASSERT_TRUE(file.isLoaded()) << errorText(file);

    std::vector<unsigned char> all(decoded.size());
    // One single read for the whole record, not readAll, which would hide a read that stops at the
    // hole by simply asking again.
    const uint32_t delivered = file.readBytes(uint32_t(all.size()), 0, all.data());
    EXPECT_EQ(delivered % 4, 0u);
    // Only the damaged page's share is missing, and the read goes on to the
    // record's last frames.
    ASSERT_GT(delivered, decoded.size() * 3 / 4);
    const size_t tail = 4096;
    // The damaged record is shorter, so equal frames no longer have equal offsets. The last 4096
    // bytes, 1024 frames, are therefore lined up from each end; the assertion above keeps
    // delivered - tail from going below zero.
    EXPECT_TRUE(std::equal(all.begin() + (delivered - tail), all.begin() + delivered, decoded.end() - tail));
    // What lies before the damage is as the clean record has it.
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + 4096, decoded.begin()));
}

// A read case: `bytes` asked from `position`, where negative positions count
// back from the end of the record.
struct ReadCase {
    // A byte offset into the delivered samples, handed to readBytes as it stands and used again to
    // find the matching place in the expected bytes.
    int64_t position;
    uint32_t bytes;
    uint32_t expected;
};

const int64_t kFrames = 1000;
const int64_t kBytes = kFrames * 4;

// Positions and sizes are whole frames, multiples of 4. With 4000 bytes in the record, a read of
// 40 from 3992 finds 8 left, and one from 4000 or beyond finds none.
const ReadCase kReadCases[] = {
    { 0, uint32_t(kBytes), uint32_t(kBytes) },
    { 0, 8, 8 },
    { 400, 40, 40 },
    { kBytes - 8, 40, 8 },     // short near the end
    { kBytes - 4, 4, 4 },
    { kBytes, 40, 0 },         // at the end
    { kBytes + 400, 40, 0 },   // past it
    { 0, uint32_t(kBytes) + 400, uint32_t(kBytes) },
};

struct PcmRecord {
    std::string name;
    int format;
    bool storedBigEndian;
};

std::ostream& operator<<(std::ostream& out, const PcmRecord& record)
{
    return out << record.name;
}

class TTAudioFilePcmReads : public testing::TestWithParam<PcmRecord> {
protected:
    void SetUp() override
    {
        // The name has no extension, so these reads depend on the content alone to identify the
        // record.
        path = directory.file("record");
        ASSERT_TRUE(fixtures::writeSoundFile(path, GetParam().format, 44100, 2, samples));
    }

    TemporaryDirectory directory;
    fs::path path;
    std::vector<int16_t> samples = fixtures::patternSamples(kFrames, 2);
    // Computed from samples, which must stay declared above it: members are initialised in the
    // order of declaration. The same expected bytes serve every format, whichever way round the
    // file stores them.
    std::vector<unsigned char> expected = fixtures::littleEndianBytes(samples);
};

TEST_P(TTAudioFilePcmReads, DeliversTheSamplesLittleEndianFromAnyPositionUpToTheEnd)
{
    // One reader serves all the cases, so the read from 0 that ends the table also shows that
    // reads at and past the end leave it usable.
    TTAudioFile file(path.string());
    ASSERT_TRUE(file.isLoaded()) << errorText(file);
    EXPECT_EQ(file.isBigEndian(), GetParam().storedBigEndian);
    ASSERT_EQ(file.bytesInFile(), uint64_t(kBytes));
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", bytes " << c.bytes);
        std::vector<unsigned char> buffer(c.bytes + 16, 0xee);
        // Fatal on a mismatch, because the comparison that follows trusts the expected count.
        ASSERT_EQ(file.readBytes(c.bytes, c.position, buffer.data()), c.expected);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.expected, expected.begin() + c.position));
    }
}

TEST_P(TTAudioFilePcmReads, DeliversNothingBeforeTheStart)
{
    TTAudioFile file(path.string());
    ASSERT_TRUE(file.isLoaded());
    unsigned char buffer[8];
    // The range -4 to 4 covers a frame before the start and the record's first one. The reader
    // must refuse it whole, not deliver the half that exists.
    EXPECT_EQ(file.readBytes(sizeof buffer, -4, buffer), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, TTAudioFilePcmReads,
    testing::Values(PcmRecord { "Wave", kWave16, false },
        PcmRecord { "WaveExtensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, false },
        PcmRecord { "AiffSwapped", kAiff16, true },
        // A WAVE file may store its samples big-endian too ("RIFX"): the
        // swap follows the samples' order, not the kind of file.
        PcmRecord { "WaveBigEndianSwapped", kWave16 | SF_ENDIAN_BIG, true }),
    [](const testing::TestParamInfo<PcmRecord>& info) { return info.param.name; });

class TTAudioFileOggReads : public testing::Test {
protected:
    void SetUp() override
    {
        path = directory.file("record.ogg");
        ASSERT_TRUE(fixtures::writeOggVorbis(path, 44100, 2, fixtures::sineSamples(kOggFrames, 2, 44100)));
        // This reader lives only during SetUp. Each test opens its own, so no decoder position is
        // carried over from the straight decode.
        TTAudioFile straight(path.string());
        ASSERT_TRUE(straight.isLoaded()) << errorText(straight);
        decoded = readAll(straight);
        // Encoding alters the sample values but must keep their number: 132423 frames give exactly
        // 529692 bytes.
        ASSERT_EQ(decoded.size(), size_t(kOggFrames * 4));
    }

    // The odd 123 frames keep the length from being a multiple of the half-second step, so that
    // stepping meets a short block at the end.
    static constexpr int64_t kOggFrames = 3 * 44100 + 123;
    TemporaryDirectory directory;
    fs::path path;
    std::vector<unsigned char> decoded; // the whole record, decoded in one go
};

TEST_F(TTAudioFileOggReads, OverlappingReadsDeliverTheSameFrames)
{
    TTAudioFile file(path.string());
    unsigned char first[8];
    unsigned char second[8];
    ASSERT_EQ(file.readBytes(8, 0, first), 8u);
    // The first read leaves the decoder at byte 8, so this one must go back by a frame. It covers
    // frames 1 and 2, and its first four bytes repeat the last four of the read before.
    ASSERT_EQ(file.readBytes(8, 4, second), 8u);
    EXPECT_EQ(std::memcmp(first + 4, second, 4), 0);
    EXPECT_EQ(std::memcmp(first, decoded.data(), 8), 0);
}

TEST_F(TTAudioFileOggReads, StepsForwardAndBackwardDeliverWhatStraightDecodingDoes)
{
    const uint32_t step = 44100 * 4 / 2;
    TTAudioFile forward(path.string());
    EXPECT_EQ(readAll(forward, 0, step), decoded);

    TTAudioFile backward(path.string());
    std::vector<unsigned char> chunk(step);
    // Starts at the last multiple of the step within the record: 529692 / 88200 is 6, so position
    // 529200, where 492 bytes remain. The position is signed so that it can drop below 0 and end
    // the loop.
    for (int64_t position = int64_t(decoded.size()) / step * step; position >= 0; position -= step) {
        uint32_t delivered = backward.readBytes(step, position, chunk.data());
        ASSERT_EQ(delivered, std::min<uint64_t>(step, decoded.size() - position)) << position;
        EXPECT_TRUE(std::equal(chunk.begin(), chunk.begin() + delivered, decoded.begin() + position)) << position;
    }
}

TEST_F(TTAudioFileOggReads, RandomPositionsDeliverWhatStraightDecodingDoes)
{
    TTAudioFile file(path.string());
    // A fixed seed makes a failing run repeat the same positions.
    std::mt19937 random(4);
    std::uniform_int_distribution<int64_t> frames(0, kOggFrames - 1);
    std::vector<unsigned char> chunk(4096);
    for (int index = 0; index < 20; ++index) {
        // Multiplying by 4 keeps the position on a frame boundary. The highest frame drawn,
        // 132422, still has its own four bytes to deliver, so no read here comes back empty.
        int64_t position = frames(random) * 4;
        uint32_t delivered = file.readBytes(uint32_t(chunk.size()), position, chunk.data());
        ASSERT_EQ(delivered, std::min<uint64_t>(chunk.size(), decoded.size() - position)) << position;
        EXPECT_TRUE(std::equal(chunk.begin(), chunk.begin() + delivered, decoded.begin() + position)) << position;
    }
}

TEST_F(TTAudioFileOggReads, ReadsShortNearTheEndAndNothingAtOrPastIt)
{
    TTAudioFile file(path.string());
    const int64_t end = int64_t(decoded.size());
    unsigned char buffer[64];
    // Twelve bytes are three frames, all that is left for a request of 64.
    EXPECT_EQ(file.readBytes(sizeof buffer, end - 12, buffer), 12u);
    EXPECT_EQ(std::memcmp(buffer, decoded.data() + end - 12, 12), 0);
    EXPECT_EQ(file.readBytes(sizeof buffer, end, buffer), 0u);
    EXPECT_EQ(file.readBytes(sizeof buffer, end + 4000, buffer), 0u);
    EXPECT_EQ(file.readBytes(sizeof buffer, -4, buffer), 0u);
    // A failed seek must not leave the reader lost.
    EXPECT_EQ(file.readBytes(8, 0, buffer), 8u);
    EXPECT_EQ(std::memcmp(buffer, decoded.data(), 8), 0);
}

// A stereo link followed by a mono one: the mono link's samples are not
// stereo frames, so its bytes do not count the decoder's frames.
class TTAudioFileChainedOgg : public testing::Test {
protected:
    void write(int64_t monoSamples)
    {
        std::vector<unsigned char> bytes = fixtures::encodeOggVorbis(44100, 2, fixtures::sineSamples(1000, 2, 44100), 1);
        std::vector<unsigned char> mono = fixtures::encodeOggVorbis(44100, 1, fixtures::sineSamples(monoSamples, 1, 44100), 2);
        // Two complete Ogg streams written one after the other form a chained stream; no further
        // joining is needed.
        bytes.insert(bytes.end(), mono.begin(), mono.end());
        ASSERT_TRUE(fixtures::writeBytes(path, bytes.data(), bytes.size()));
    }

    TemporaryDirectory directory;
    fs::path path = directory.file("chained.ogg");
};

TEST_F(TTAudioFileChainedOgg, DeliversWholeFramesWhenALinkIsMono)
{
    // An odd count makes the mono link's 16-bit samples 2002 bytes long. Together with the stereo
    // link's 4000 that is 6002, which leaves 2 over when divided by 4, so passing the bytes on
    // unchanged would end in half a frame.
    write(1001);
    TTAudioFile file(path.string());
    ASSERT_TRUE(file.isLoaded()) << errorText(file);
    std::vector<unsigned char> buffer(16000);
    uint32_t delivered = file.readBytes(uint32_t(buffer.size()), 0, buffer.data());
    // The 1000 stereo frames alone make 4000 bytes, and they must arrive whatever becomes of the
    // mono link.
    EXPECT_GE(delivered, 4000u);
    EXPECT_EQ(delivered % 4, 0u);
}

// The reader skips the seek when the decoder already stands at the frame
// asked for; that must never change what a read delivers, here where a
// link's bytes and the decoder's frames part ways.
TEST_F(TTAudioFileChainedOgg, AReadThatContinuesDeliversWhatASeekingReadDoes)
{
    write(2000);
    TTAudioFile continuing(path.string());
    ASSERT_TRUE(continuing.isLoaded()) << errorText(continuing);
    // 500 stereo frames per read: the first two reads lie in the stereo link, and the mono link
    // begins at byte 4000, on the boundary of the third.
    const uint32_t step = 2000;
    std::vector<unsigned char> chunk(step);
    std::vector<unsigned char> sought(step);
    for (int64_t position = 0; position < int64_t(continuing.bytesInFile()); position += step) {
        SCOPED_TRACE(testing::Message() << "position " << position);
        uint32_t delivered = continuing.readBytes(step, position, chunk.data());
        // One frame read just after the position first, so that this
        // reader must seek back to it.
        TTAudioFile seeking(path.string());
        // The count is ignored because close to the end there may be nothing left to read. The
        // bytes are overwritten by the next read; only the decoder's changed position matters.
        seeking.readBytes(4, position + 4, sought.data());
        ASSERT_EQ(seeking.readBytes(step, position, sought.data()), delivered);
        EXPECT_TRUE(std::equal(chunk.begin(), chunk.begin() + delivered, sought.begin()));
    }
}

}
