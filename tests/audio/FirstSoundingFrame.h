// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixtures {

// The first frame of a stereo recording (two samples a frame) that is not
// digital silence: where what was played begins to be heard; the frame
// count when nothing sounds.
inline size_t firstSoundingFrame(const std::vector<int16_t>& samples)
{
    size_t frame = 0;
    while (2 * frame + 1 < samples.size() && samples[2 * frame] == 0 && samples[2 * frame + 1] == 0)
        ++frame;
    return frame;
}

}
