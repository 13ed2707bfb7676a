// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/View.h"

#include <memory>

namespace platform {

class Timer;

// The spinning wheel that says "busy", white for the dark screens. Hidden
// while stopped; a timer turns it only while it is animating.
class ActivityIndicator : public View {
public:
    // An empty frame takes the large indicator's own size, 37 x 37 points.
    explicit ActivityIndicator(Rect frame = {});
    ~ActivityIndicator() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    void drawContent(QPainter& painter) const override;

private:
    void step();

    bool m_animating { false };
    int m_phase { 0 };
    std::shared_ptr<Timer> m_timer;
};

}
