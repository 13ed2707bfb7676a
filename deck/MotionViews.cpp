// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/MotionViews.h"

#include "motion/MotionDisplay.h"
#include "platform/screen/View.h"

// Turns the angles and the play position it receives into transforms on three pictures. Each call
// sets a whole new transform, so angles are absolute, not steps. The views passed in are borrowed
// and must outlive this object.
MotionViews::MotionViews(platform::View* turntable, platform::View* vinyl, platform::View* pickup)
    : m_turntable(turntable)
    , m_vinyl(vinyl)
    , m_pickup(pickup)
{
}

void MotionViews::showVinylAngle(float degrees)
{
    if (m_vinyl)
        m_vinyl->setTransform(motion::rotationForDegrees(degrees));
}

void MotionViews::showTurntableAngle(float degrees)
{
    if (m_turntable)
        m_turntable->setTransform(motion::rotationForDegrees(degrees));
}

void MotionViews::showPickupPosition(float filePosition)
{
    if (m_pickup)
        m_pickup->setTransform(motion::pickupTransform(filePosition));
}
