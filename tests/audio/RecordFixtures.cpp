// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/RecordFixtures.h"

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace fixtures {

// Arithmetic runs in 64 bits and keeps the low 16, so values wrap instead of overflowing. Frame 0
// holds 0x0102 and 0x4102, frame 1 holds 0x0407 and 0x4407. The step 0x0305 is odd, so a channel's
// values repeat only after 65536 frames; recordFrameOf in the playback harness relies on that to
// turn a sample back into its frame number.
std::vector<int16_t> patternSamples(int64_t frames, int channels)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames * channels));
    for (int64_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel)
            samples.push_back(int16_t(uint16_t(0x0102 + frame * 0x0305 + channel * 0x4000)));
    }
    return samples;
}

std::vector<int16_t> sineSamples(int64_t frames, int channels, int sampleRate)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames * channels));
    for (int64_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            // Channel 0 gets 330 Hz and channel 1 gets 660 Hz, so swapped channels can be told
            // apart.
            double pitch = 440.0 * (channel + 1) * 0.75;
            double phase = 2 * std::numbers::pi * pitch * double(frame) / sampleRate;
            samples.push_back(int16_t(std::lround(8000 * std::sin(phase))));
        }
    }
    return samples;
}

std::vector<unsigned char> littleEndianBytes(const std::vector<int16_t>& samples)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t sample : samples) {
        // The cast to unsigned comes before the shift so that a negative sample brings in no sign
        // bits: -2 is 0xfffe and gives 0xfe, 0xff.
        bytes.push_back(uint8_t(uint16_t(sample) & 0xff));
        bytes.push_back(uint8_t(uint16_t(sample) >> 8));
    }
    return bytes;
}

bool writeSoundFile(const std::filesystem::path& path, int format, int sampleRate, int channels,
    const std::vector<int16_t>& samples)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // libsndfile counts frames here, not samples; the division drops an incomplete last frame.
    sf_count_t frames = sf_count_t(samples.size()) / channels;
    bool written = sf_writef_short(file, samples.data(), frames) == frames;
    // Closing comes first in the condition so that the file is closed even after a short write.
    return sf_close(file) == 0 && written;
}

namespace {

// Appends every page the stream has ready (or, with `flush`, all it holds).
void takePages(ogg_stream_state& stream, std::vector<unsigned char>& out, bool flush)
{
    // The page only points into the stream's own memory, so its header and body are copied before
    // the next page is asked for.
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

// Hands the analysed blocks to the stream as packets.
void encodeBlocks(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream,
    std::vector<unsigned char>& out)
{
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is taken here: the block goes through the bitrate manager, which hands the
        // packets out below.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            takePages(stream, out, false);
        }
    }
}

}

std::vector<unsigned char> encodeOggVorbis(int sampleRate, int channels, const std::vector<int16_t>& samples,
    int serialNumber)
{
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // An unsupported rate or channel count ends in an empty result, which writeOggVorbis takes as
    // failure.
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serialNumber);

    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    // Vorbis requires the audio to begin on a fresh page, so the three headers are flushed out
    // even though they do not fill one.
    takePages(stream, out, true);

    const int64_t frames = int64_t(samples.size()) / channels;
    const int64_t chunk = 1024;
    for (int64_t start = 0; start < frames; start += chunk) {
        int count = int(std::min(chunk, frames - start));
        // The encoder wants one float array per channel, in the range -1 to 1, so the interleaved
        // samples are split up and divided by 32768. 4500 frames go in as four chunks of 1024 and
        // one of 404.
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        for (int frame = 0; frame < count; ++frame) {
            for (int channel = 0; channel < channels; ++channel)
                buffer[channel][frame] = float(samples[size_t((start + frame) * channels + channel)]) / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, count);
        encodeBlocks(dsp, block, stream, out);
    }
    // A count of zero marks the end of the input; the encoder then releases the blocks it held
    // back and marks the last packet as the stream's end.
    vorbis_analysis_wrote(&dsp, 0);
    encodeBlocks(dsp, block, stream, out);
    takePages(stream, out, true);

    // Cleared in reverse order of setup: the block depends on the encoder state, and that on the
    // info, which must go last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool writeOggVorbis(const std::filesystem::path& path, int sampleRate, int channels,
    const std::vector<int16_t>& samples)
{
    std::vector<unsigned char> bytes = encodeOggVorbis(sampleRate, channels, samples);
    return !bytes.empty() && writeBytes(path, bytes.data(), bytes.size());
}

bool writeBytes(const std::filesystem::path& path, const void* bytes, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    // Flushing before the answer makes a failed write of buffered bytes count; a file that did not
    // open also gives false.
    return bool(out.flush());
}

bool writeText(const std::filesystem::path& path, const std::string& text)
{
    return writeBytes(path, text.data(), text.size());
}

}
