// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/TTAudioBuffer.h"

// The margins of the sample buffer either side of its window, kept by the
// refills: the side the play position comes from is copied out of the
// window being left, the side it goes to is read from the record, by the
// same rules as the refill that will read it (silence before the record's
// start and after its end, its start again after its end when it repeats).
// They run on the render thread inside the refills; a buffer without a
// margin is left alone.

// Forward: before the window moves on, its last frames become the margin before.
void TTAudioKeepMarginBefore(TTAudioBuffer& buffer);
// Forward: after it, the record's frames from bytePosition on become the margin after.
void TTAudioReadMarginAfter(TTAudioBuffer& buffer, bool repeats);
// Backward: before the window moves back, its first frames become the margin after.
void TTAudioKeepMarginAfter(TTAudioBuffer& buffer);
// Backward: after it, the record's frames before the window become the margin before.
void TTAudioReadMarginBefore(TTAudioBuffer& buffer);
