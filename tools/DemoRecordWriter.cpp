// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/DemoRecordWriter.h"

#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace tools {

namespace {

// Writes interleaved float samples to disk, either as 16-bit WAV through libsndfile or as Ogg
// Vorbis through the encoder class below. For WAV, samples are clamped to -1..1 and scaled by
// 32767, so an overshoot such as 1.2 becomes 32767 instead of wrapping round. For Vorbis the order
// is fixed: check isReady, write the headers, encode the audio in chunks, then encode once with no
// frames to end the stream. The encoder reads samples in pairs, so that path needs two-channel
// data.
std::int16_t toPcm16(float sample)
{
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A page comes as two buffers that belong to the stream, so both are written before the next call
// on it; a short write counts as failure.
bool writePage(std::FILE* file, const ogg_page& page)
{
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) == static_cast<size_t>(page.header_len)
        && std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
}

// libvorbis's encoder state, set up and torn down in the library's order.
class VorbisEncoder {
public:
    VorbisEncoder(const std::string& title)
    {
        vorbis_info_init(&m_info);
        m_ready = vorbis_encode_init_vbr(&m_info, DemoSynth::channels, DemoSynth::sampleRate, 0.5f) == 0;
        // Set up even when the encoder failed to start, because the destructor clears the comment
        // and info structures in either case.
        vorbis_comment_init(&m_comment);
        vorbis_comment_add_tag(&m_comment, "TITLE", title.c_str());
        vorbis_comment_add_tag(&m_comment, "ARTIST", "Solmira");
        if (!m_ready)
            return;
        vorbis_analysis_init(&m_dsp, &m_info);
        vorbis_block_init(&m_dsp, &m_block);
        // A fixed stream serial number keeps the file the same from build to build.
        ogg_stream_init(&m_stream, 0x501A1);
    }

    ~VorbisEncoder()
    {
        if (m_ready) {
            // Undone in reverse: the block refers to the dsp state, and that to the info
            // structure.
            ogg_stream_clear(&m_stream);
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
        }
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }

    // The library's structures hold pointers to each other and to memory they own, which a copy
    // would free twice.
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    bool isReady() const { return m_ready; }

    bool writeHeaders(std::FILE* file)
    {
        ogg_packet identification;
        ogg_packet comments;
        ogg_packet codebooks;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &identification, &comments, &codebooks);
        ogg_stream_packetin(&m_stream, &identification);
        ogg_stream_packetin(&m_stream, &comments);
        ogg_stream_packetin(&m_stream, &codebooks);
        ogg_page page;
        // Flushing forces out pages that are not full, so the first audio packet starts on a fresh
        // page, as Vorbis in Ogg requires.
        while (ogg_stream_flush(&m_stream, &page) != 0) {
            if (!writePage(file, page))
                return false;
        }
        return true;
    }

    // Hands `frames` frames to the encoder (none marks the end) and writes
    // the pages that are complete.
    bool encode(const float* interleaved, int frames, std::FILE* file)
    {
        if (frames > 0) {
            float** buffer = vorbis_analysis_buffer(&m_dsp, frames);
            for (int i = 0; i < frames; ++i) {
                buffer[0][i] = interleaved[2 * i];
                buffer[1][i] = interleaved[2 * i + 1];
            }
        }
        // A count of 0 tells the library that the stream has ended, so it may be passed only once,
        // after all the audio.
        vorbis_analysis_wrote(&m_dsp, frames);
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            // The packet argument is null because the bitrate calls below hand out the packets.
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1) {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_stream, &page) != 0) {
                    if (!writePage(file, page))
                        return false;
                }
            }
        }
        return true;
    }

private:
    vorbis_info m_info {};
    vorbis_comment m_comment {};
    vorbis_dsp_state m_dsp {};
    vorbis_block m_block {};
    ogg_stream_state m_stream {};
    bool m_ready { false };
};

}

bool DemoRecordWriter::writeWave(const std::string& path, const DemoSynth::Samples& samples)
{
    SF_INFO info {};
    info.samplerate = DemoSynth::sampleRate;
    info.channels = DemoSynth::channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<short> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), toPcm16);
    const auto frames = static_cast<sf_count_t>(pcm.size() / DemoSynth::channels);
    const bool written = sf_writef_short(file, pcm.data(), frames) == frames;
    // sf_close stands first so that it runs even after a failed write.
    return sf_close(file) == 0 && written;
}

bool DemoRecordWriter::writeOggVorbis(const std::string& path, const DemoSynth::Samples& samples, const std::string& title)
{
    VorbisEncoder encoder(title);
    if (!encoder.isReady())
        return false;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file || !encoder.writeHeaders(file.get()))
        return false;
    constexpr int chunkFrames = 4096;
    const int totalFrames = static_cast<int>(samples.size() / DemoSynth::channels);
    for (int start = 0; start < totalFrames; start += chunkFrames) {
        const int frames = std::min(chunkFrames, totalFrames - start);
        // The offset counts floats, two to a frame: 10000 frames go as 4096, 4096 and 1808, from
        // floats 0, 8192 and 16384.
        if (!encoder.encode(samples.data() + 2 * static_cast<size_t>(start), frames, file.get()))
            return false;
    }
    if (!encoder.encode(nullptr, 0, file.get()))
        return false;
    // Releasing the file keeps the deleter from closing it again; the result matters because
    // buffered data may fail to be written only at this point.
    return std::fclose(file.release()) == 0;
}

}
