// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTEffectsView.h"

#include "audio/TTAudioPlayer.h"
#include "controls/TTEffectsButton.h"
#include "controls/TTFilterCurve.h"
#include "controls/TTKnob.h"
#include "platform/screen/CurveView.h"
#include "platform/screen/ImageView.h"

#include <numbers>

namespace {

constexpr float knobSide = 64;
// The knobs stand in a column this far from the panel's right edge.
constexpr float knobColumnInset = 120;
constexpr float cutoffKnobTop = 60;
constexpr float resonanceKnobTop = 134;
constexpr platform::Rect effectsButtonFrame { 272, 148, 32, 32 };
// A quarter turn makes the trace read upright on the landscape screen.
constexpr auto quarterTurn = static_cast<float>(std::numbers::pi / 2);
// The plot of the background's display, as a person sees it: 354 by 98
// points, its centre at the panel's portrait (97, 215). The trace is turned a
// quarter turn about that centre to read upright.
constexpr platform::Size plotSize { 354, 98 };
constexpr platform::Point plotCentre { 97, 215 };
constexpr platform::Color traceColor { 0.59f, 1.0f, 0.71f, 1 };

}

TTEffectsView::TTEffectsView(platform::Rect frame)
    : m_view(std::make_shared<platform::View>(platform::Rect(frame.x(), frame.y() + frame.height(), frame.width(), frame.height())))
{
    addBackground();
    addKnobs(frame.width());
    addEffectsButton();
    m_view->addSubview(m_effectsOn);
    m_view->addSubview(m_cutoffKnob);
    m_view->addSubview(m_resonanceKnob);
    addResponseCurve();
    m_view->animateFrame(frame, slideDuration);
}

TTEffectsView::~TTEffectsView()
{
    m_effectsOn->removeFromSuperview();
    m_cutoffKnob->removeFromSuperview();
    m_resonanceKnob->removeFromSuperview();
    m_responseCurve->removeFromSuperview();
}

void TTEffectsView::addBackground()
{
    m_view->addSubview(std::make_shared<platform::ImageView>(platform::Image::named("effectsview", "png")));
}

void TTEffectsView::addKnobs(float width)
{
    m_cutoffKnob = std::make_shared<TTKnob>(platform::Rect(width - knobColumnInset, cutoffKnobTop, knobSide, knobSide));
    m_resonanceKnob = std::make_shared<TTKnob>(platform::Rect(width - knobColumnInset, resonanceKnobTop, knobSide, knobSide));
    m_cutoffKnob->setupWithDelegate(this, cutoffTag);
    m_resonanceKnob->setupWithDelegate(this, resonanceTag);
}

void TTEffectsView::addEffectsButton()
{
    m_effectsOn = std::make_shared<TTEffectsButton>(effectsButtonFrame);
    m_effectsOn->initImagesAndDelegate(m_asEffectsDelegate);
}

void TTEffectsView::addResponseCurve()
{
    m_responseCurve = std::make_shared<platform::CurveView>(platform::Rect(plotCentre.x - plotSize.width / 2,
        plotCentre.y - plotSize.height / 2, plotSize.width, plotSize.height));
    m_responseCurve->setTransform(platform::AffineTransform::rotation(quarterTurn));
    m_responseCurve->setLineColor(traceColor);
    m_view->addSubview(m_responseCurve);
}

// The trace follows the knobs; without a player there is no filter to show.
void TTEffectsView::showResponse()
{
    std::shared_ptr<TTAudioPlayer> player = m_audioPlayer.lock();
    m_responseCurve->setPoints(player
            ? filter_curve::points(m_cutoffKnob->knobValue(), m_resonanceKnob->knobValue(), player->queueFormat().mSampleRate, plotSize)
            : std::vector<platform::Point> {});
}

void TTEffectsView::setPlayer(const std::shared_ptr<TTAudioPlayer>& player)
{
    m_audioPlayer = player;
    m_cutoffKnob->setKnobValue(player ? player->cutoff() : 0);
    m_resonanceKnob->setKnobValue(player ? player->resonance() : 0);
    m_effectsOn->setDelegate(player);
    m_effectsOn->setEffects(player && player->areEffectsOn());
    showResponse();
}

void TTEffectsView::setKnobValue(TTKnob& knob)
{
    std::shared_ptr<TTAudioPlayer> player = m_audioPlayer.lock();
    if (!player)
        return;
    if (knob.tag() == cutoffTag)
        player->setCutoff(knob.knobValue());
    else if (knob.tag() == resonanceTag)
        player->setResonance(knob.knobValue());
    showResponse();
}
