// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/ViewAnimation.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace platform {
namespace {

// About one frame of a 60 Hz screen.
constexpr int tickMilliseconds = 16;

// Seconds on a clock that never runs backwards, so a change of the system time can't make an
// animation jump. Start times and ticks must both come from here.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The usual ease-in-out: a cubic Bezier through (0.42, 0) and (0.58, 1).
double easeInOut(double progress)
{
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return bezier;
    }();
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

float interpolate(float from, float to, double t)
{
    return static_cast<float>(from + (to - from) * t);
}

Rect interpolate(Rect from, Rect to, double t)
{
    return { interpolate(from.x(), to.x(), t), interpolate(from.y(), to.y(), t),
             interpolate(from.width(), to.width(), t), interpolate(from.height(), to.height(), t) };
}

}

template <typename Value>
bool AnimationTrack<Value>::advance(double time)
{
    // The duration is above zero here, since animateFrame and animateAlpha apply shorter changes
    // at once. A 0.4 s track begun at 10.0 has progress 0.25 at 10.1.
    double progress = (time - startTime) / duration;
    if (progress >= 1) {
        // Lands exactly on the target, free of rounding. advanceAll then drops the track, and the
        // view shows its model value, already set to this target.
        current = to;
        return false;
    }
    current = interpolate(from, to, easeInOut(progress));
    return true;
}

std::vector<View::Animation*>& View::Animation::running()
{
    static std::vector<Animation*> animations;
    return animations;
}

QTimer& View::Animation::timer()
{
    // Parented to the application so that it goes with it.
    static QPointer<QTimer> shared;
    // The pointer turns null when the application deletes the timer, so a later call makes a new
    // one.
    if (!shared) {
        shared = new QTimer(QCoreApplication::instance());
        shared->setTimerType(Qt::PreciseTimer);
        shared->setInterval(tickMilliseconds);
        QObject::connect(shared, &QTimer::timeout, [] { advanceAll(); });
    }
    return *shared;
}

View::Animation::Animation(View& animated)
    : view(animated)
{
    running().push_back(this);
    if (!timer().isActive())
        timer().start();
}

View::Animation::~Animation()
{
    auto& animations = running();
    animations.erase(std::remove(animations.begin(), animations.end(), this), animations.end());
    if (animations.empty())
        timer().stop();
}

void View::Animation::advanceAll()
{
    double time = now();
    // Finished animations leave the list while it is walked, so walk a copy.
    std::vector<Animation*> animations = running();
    for (Animation* animation : animations) {
        View& view = animation->view;
        // Marked before the step and again after it, so that both the area the view leaves and the
        // one it reaches are repainted.
        view.markDirty();
        if (animation->frame && !animation->frame->advance(time))
            animation->frame.reset();
        if (animation->alpha && !animation->alpha->advance(time))
            animation->alpha.reset();
        view.markDirty();
        // Destroys `animation`, so this comes last, through a `view` taken from it beforehand. The
        // destructor also takes it off the running list.
        if (animation->isFinished())
            view.m_animation.reset();
    }
}

void View::animateFrame(Rect to, double seconds)
{
    // Compared with the target, not with what is shown: asking again for the same frame leaves a
    // running animation and its timing alone.
    if (to == m_frame)
        return;
    if (seconds <= 0) {
        setFrame(to);
        return;
    }
    // Read before m_frame changes: with no track running this is m_frame itself, and the start
    // would equal the end. A track interrupted at x = 40 hands over at 40.
    Rect from = presentationFrame();
    m_frame = to;
    if (!m_animation)
        m_animation = std::make_unique<Animation>(*this);
    m_animation->frame = AnimationTrack<Rect> { from, to, now(), seconds };
}

void View::animateAlpha(float to, double seconds)
{
    to = std::clamp(to, 0.0f, 1.0f);
    if (to == m_alpha)
        return;
    if (seconds <= 0) {
        setAlpha(to);
        return;
    }
    float from = presentationAlpha();
    m_alpha = to;
    if (!m_animation)
        m_animation = std::make_unique<Animation>(*this);
    // Replaces only an earlier alpha track; a frame track in the same Animation keeps running.
    m_animation->alpha = AnimationTrack<float> { from, to, now(), seconds };
}

Rect View::presentationFrame() const
{
    return m_animation && m_animation->frame ? m_animation->frame->current : m_frame;
}

float View::presentationAlpha() const
{
    return m_animation && m_animation->alpha ? m_animation->alpha->current : m_alpha;
}

bool View::isAnimating() const
{
    return m_animation != nullptr;
}

void View::stopFrameAnimation()
{
    if (!m_animation)
        return;
    m_animation->frame.reset();
    // A running alpha track still needs the Animation and its place on the timer.
    if (m_animation->isFinished())
        m_animation.reset();
}

void View::stopAlphaAnimation()
{
    if (!m_animation)
        return;
    m_animation->alpha.reset();
    if (m_animation->isFinished())
        m_animation.reset();
}

}
