// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screen: the choices the program keeps between runs, applied
// at once and saved.

#include "deck/GyrelViewController.h"

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "controls/TTSettingsView.h"
#include "deck/GyrelLogoButton.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/services/CommandLine.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/services/SettingsFile.h"
#include "platform/screen/Window.h"

namespace {

// Without a settings file nothing is written, but the choice still holds for this run, since
// callers apply it before saving.
void save(const std::string& key, const std::string& text)
{
    if (platform::SettingsFile* settings = platform::programSettings())
        settings->setValue(key, text);
}

}

void GyrelViewController::openSettings()
{
    // A call while the screen is open, or from another tab than the deck, does nothing.
    if (m_settingsView || m_activeTabBar != deckTab)
        return;
    // The screen starts from the values now in force, not from the saved ones; without a window,
    // full screen counts as off.
    TTSettingsView::Choices choices;
    choices.output = platform::AudioOutput::deviceSinkName();
    choices.lowLatency = platform::AudioOutput::isLowLatency();
    choices.resampler = resampler();
    choices.scratch = m_scratchMode;
    choices.fullScreen = m_outlets.window && m_outlets.window->isFullScreen();
    choices.player = m_audioPlayer;
    m_settingsView = std::make_shared<TTSettingsView>(panelFrame(), this, std::move(choices));
    view()->addSubview(m_settingsView->view());
}

void GyrelViewController::closeSettings()
{
    // Done is pressed inside the screen's own touch handling.
    if (m_settingsView)
        platform::releaseLater(std::move(m_settingsView));
}

void GyrelViewController::settingsChoseOutput(const std::string& output)
{
    platform::AudioOutput::useDeviceSink(output);
    // While the new device opens, the record plays on through the old one.
    platform::AudioOutput::openDeviceSink();
    reopenOutput();
    save("output", output);
}

void GyrelViewController::settingsChoseLowLatency(bool low)
{
    // The mode is set before the reopen, so that the player's output is opened again under the new
    // choice.
    platform::AudioOutput::useLowLatency(low);
    reopenOutput();
    save("latency", platform::latencyName(low ? platform::LatencyMode::low : platform::LatencyMode::standard));
}

void GyrelViewController::settingsChoseResampler(platform::ResamplerMode mode)
{
    setResampler(mode);
    save("resampler", platform::resamplerName(mode));
}

void GyrelViewController::settingsChoseScratch(platform::ScratchMode mode)
{
    // If the mode differs, setScratchMode ends a touch in progress before switching; picking the
    // current mode again only saves it.
    setScratchMode(mode);
    save("scratch", platform::scratchName(mode));
}

void GyrelViewController::setResampler(platform::ResamplerMode mode)
{
    // Every mode but sinc is stored as nearest, and resampler() maps it back the same way, so the
    // settings screen shows what is in force.
    audioEngineState().resampler.store(mode == platform::ResamplerMode::sinc ? TTResampler::sinc : TTResampler::nearest);
}

platform::ResamplerMode GyrelViewController::resampler()
{
    return audioEngineState().resampler.load() == TTResampler::sinc ? platform::ResamplerMode::sinc
                                                                   : platform::ResamplerMode::nearest;
}

void GyrelViewController::settingsChoseFullScreen(bool fullScreen)
{
    // The window's placement is kept with the window's own.
    if (m_outlets.window)
        m_outlets.window->setFullScreen(fullScreen);
}

void GyrelViewController::settingsDone()
{
    closeSettings();
}

// Moves the player to the output chosen last. A player that cannot reopen is released; with no
// player, only the device cleanup runs.
void GyrelViewController::reopenOutput()
{
    if (m_audioPlayer && !m_audioPlayer->reopenOutput())
        releasePlayer();
    // This comes last because the old device stays in use until the player has left it or is gone.
    platform::AudioOutput::closeUnusedDevices();
}
