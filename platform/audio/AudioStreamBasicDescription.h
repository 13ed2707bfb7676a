// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The description of a stream of samples that the audio-file service reports
// for a file and the audio queue is made for. Field order and meanings are the
// ones the audio engine relies on; four-character codes are packed with the
// first character in the highest byte ('AIFF' == 0x41494646).
struct AudioStreamBasicDescription {
    double mSampleRate { 0 };       // frames per second
    uint32_t mFormatID { 0 };       // a four-character code, kAudioFormatLinearPCM for PCM
    uint32_t mFormatFlags { 0 };    // kAudioFormatFlag... bits
    uint32_t mBytesPerPacket { 0 };
    uint32_t mFramesPerPacket { 0 };
    uint32_t mBytesPerFrame { 0 };  // 0 for compressed data
    uint32_t mChannelsPerFrame { 0 };
    uint32_t mBitsPerChannel { 0 };
    uint32_t mReserved { 0 };
};

// Packs a four-character code such as "WAVE" into its 32-bit value.
constexpr uint32_t fourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

constexpr uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");

constexpr uint32_t kAudioFormatFlagIsFloat = 1;
constexpr uint32_t kAudioFormatFlagIsBigEndian = 2;
constexpr uint32_t kAudioFormatFlagIsSignedInteger = 4;
constexpr uint32_t kAudioFormatFlagIsPacked = 8;

// 16-bit signed stereo, packed in the machine's byte order: what the audio
// queue plays, at `sampleRate` frames per second.
constexpr AudioStreamBasicDescription stereo16BitLinearPCM(double sampleRate)
{
    AudioStreamBasicDescription format;
    format.mSampleRate = sampleRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 16;
    return format;
}
