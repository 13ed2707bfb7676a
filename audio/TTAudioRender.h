// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/TTAudioBuffer.h"
#include "platform/audio/AudioQueue.h"

// The player's render callback: fills one output buffer at the current speed
// from the player's sample buffer and queues it. `player` is the
// TTAudioPlayer. Runs on the audio queue's thread (and on the loading
// thread while the queue is primed).
void TTAudioRender(void* player, platform::AudioQueue* queue, platform::AudioQueueBuffer* buffer);

// The refills of the sample buffer, made inside the callback when the read
// position runs off its end (forwards) or its start (backwards).
void TTAudioRefillForward(TTAudioBuffer& buffer, bool repeats);
void TTAudioRefillBackward(TTAudioBuffer& buffer);
