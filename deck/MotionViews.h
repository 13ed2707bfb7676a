// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "motion/TTSpeedHandlerDisplay.h"

namespace platform {
class View;
}

// Shows the speed handler's motion with the deck's pictures: the platter and
// the record turned by their angles, the tone arm swung to the play position.
// The views are not owned; a missing one (null) is left out.
class MotionViews final : public TTSpeedHandlerDisplay {
public:
    MotionViews(platform::View* turntable, platform::View* vinyl, platform::View* pickup);

    void showVinylAngle(float degrees) override;
    void showTurntableAngle(float degrees) override;
    void showPickupPosition(float filePosition) override;

    platform::View* turntable() const { return m_turntable; }
    platform::View* vinyl() const { return m_vinyl; }
    platform::View* pickup() const { return m_pickup; }

private:
    platform::View* m_turntable;
    platform::View* m_vinyl;
    platform::View* m_pickup;
};
