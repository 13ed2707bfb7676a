// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What Solmira plays, in the words its "File error" alert uses.
constexpr const char* playableRecordFormats = "16-bit stereo WAVE, AIFF or Ogg Vorbis at 8, 22.05, 44.1 or 48 kHz";

// The "File error" alert's message for a file the record reader refused:
// the reader's reason (its errString, which may be absent), then what
// Solmira plays, so that the user knows what to convert the file to.
std::string unreadableRecordMessage(const char* reason);
