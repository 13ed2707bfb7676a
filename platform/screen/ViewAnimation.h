// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: the gradual, on-screen part of a view's frame and
// alpha changes. The model value is set at once; the tracks here only say
// what the screen shows on the way there.

#include "platform/screen/View.h"

#include <optional>
#include <vector>

class QTimer;

namespace platform {

// Where one animated value is on its way: sampled once per animation tick, so
// the screen and the repainted area agree between ticks.
template <typename Value>
struct AnimationTrack {
    Value from;
    Value to;
    double startTime { 0 };
    double duration { 0 };
    Value current { from };

    // Advances to `time`; false once the track has arrived.
    bool advance(double time);
};

// Registered with the shared animation timer while it exists: the timer runs
// only while some view is animating, so an idle screen costs nothing.
struct View::Animation {
    explicit Animation(View& view);
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    bool isFinished() const { return !frame && !alpha; }
    // One tick for every animating view.
    static void advanceAll();
    static std::vector<Animation*>& running();
    // One timer for all views, made on first use.
    static QTimer& timer();

    View& view;
    std::optional<AnimationTrack<Rect>> frame;
    std::optional<AnimationTrack<float>> alpha;
};

}
