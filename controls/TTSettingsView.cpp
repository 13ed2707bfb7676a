// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/TTSettingsView.h"

#include "audio/TTAudioPlayer.h"
#include "controls/TTSettingsDelegate.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Button.h"
#include "platform/screen/Color.h"
#include "platform/screen/Label.h"
#include "platform/screen/services/Timer.h"
#include "platform/screen/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// A quarter turn makes the texts and buttons read upright on the landscape
// screen.
constexpr auto quarterTurn = static_cast<float>(std::numbers::pi / 2);
// The rate a record plays at most often, for the latency before one is on
// the deck and a device tells its own.
constexpr double usualRate = 44100;

// Where things are as a person sees the panel: u across from the left, v
// down from the top, in points (the panel is 430 by 320 on the screen).
// The pairs of choices stand one under the other in the right column, each
// under its caption; full screen, a switch of the window's, is up by Done.
constexpr platform::Rect titleArea { 14, 10, 120, 28 };
constexpr platform::Rect fullScreenArea { 150, 8, 180, 34 };
constexpr platform::Rect doneArea { 336, 8, 84, 34 };
constexpr platform::Rect outputCaptionArea { 14, 46, 192, 20 };
constexpr platform::Rect outputListArea { 14, 68, 192, 242 };
constexpr float pairPitch = 54;
constexpr platform::Rect captionArea { 220, 46, 200, 18 };
constexpr platform::Rect leftChoiceArea { 220, 66, 97, 30 };
constexpr platform::Rect rightChoiceArea { 323, 66, 97, 30 };
constexpr platform::Rect stateArea { 220, 46 + 3 * pairPitch, 200, 310 - (46 + 3 * pairPitch) };

// The area of `pair` (0 for the first) as `first` has it.
platform::Rect inPair(platform::Rect first, int pair)
{
    return { first.x(), first.y() + float(pair) * pairPitch, first.width(), first.height() };
}

constexpr platform::Color chosenTitle { 1.0f, 0.62f, 0.2f, 1 };
constexpr platform::Color panelColor { 0.13f, 0.13f, 0.15f, 1 };

// The portrait frame, in a panel `panelWidth` wide, of a widget unturned that
// lays itself out upright (a table) over `upright`.
platform::Rect frameOfUpright(float panelWidth, platform::Rect upright)
{
    return { panelWidth - upright.maxY(), upright.x(), upright.height(), upright.width() };
}

// The portrait frame of a widget turned a quarter turn that a person sees
// over `upright`: as wide and high as it shows, about the same centre.
platform::Rect frameOfTurned(float panelWidth, platform::Rect upright)
{
    const platform::Point centre { panelWidth - upright.center().y, upright.center().x };
    return { centre.x - upright.width() / 2, centre.y - upright.height() / 2, upright.width(), upright.height() };
}

// "JACK Audio Connection Kit: system" reads "JACK: system": the host
// interface by its first word, so the rows tell the devices apart.
std::string shownName(const std::string& output)
{
    if (output.empty())
        return TTSettingsView::defaultOutputTitle;
    const size_t colon = output.find(": ");
    const size_t space = output.find(' ');
    if (colon == std::string::npos || space >= colon)
        return output;
    return output.substr(0, space) + output.substr(colon);
}

// A pair of buttons with the chosen one's title in the chosen colour.
void showPair(platform::Button& left, platform::Button& right, bool rightChosen)
{
    left.setTitleColor(rightChosen ? platform::Color::white() : chosenTitle);
    right.setTitleColor(rightChosen ? chosenTitle : platform::Color::white());
}

std::string milliseconds(double seconds)
{
    return std::to_string(std::lround(seconds * 1000)) + " ms";
}

}

TTSettingsView::TTSettingsView(platform::Rect frame, TTSettingsDelegate* delegate, Choices choices)
    : m_delegate(delegate)
    , m_choices(std::move(choices))
    , m_view(std::make_shared<platform::View>(frame))
{
    m_view->setBackgroundColor(panelColor);
    addLabel(titleArea, "Settings", 18, true);
    addLabel(outputCaptionArea, "Output", 13, true);
    addLabel(inPair(captionArea, 0), "Latency", 13, true);
    addLabel(inPair(captionArea, 1), "Resampler", 13, true);
    addLabel(inPair(captionArea, 2), "Scratch", 13, true);
    addOutputList(outputListArea);
    m_standardButton = addButton(inPair(leftChoiceArea, 0), [this] { chooseLatency(false); });
    m_standardButton->setTitle("Standard");
    m_lowButton = addButton(inPair(rightChoiceArea, 0), [this] { chooseLatency(true); });
    m_lowButton->setTitle("Low");
    m_nearestButton = addButton(inPair(leftChoiceArea, 1), [this] { chooseResampler(platform::ResamplerMode::nearest); });
    m_nearestButton->setTitle("Nearest");
    m_sincButton = addButton(inPair(rightChoiceArea, 1), [this] { chooseResampler(platform::ResamplerMode::sinc); });
    m_sincButton->setTitle("Sinc");
    m_classicButton = addButton(inPair(leftChoiceArea, 2), [this] { chooseScratch(platform::ScratchMode::classic); });
    m_classicButton->setTitle("Classic");
    m_vinylButton = addButton(inPair(rightChoiceArea, 2), [this] { chooseScratch(platform::ScratchMode::vinyl); });
    m_vinylButton->setTitle("Vinyl");
    m_fullScreenButton = addButton(fullScreenArea, [this] {
        m_choices.fullScreen = !m_choices.fullScreen;
        showChoices();
        if (m_delegate)
            m_delegate->settingsChoseFullScreen(m_choices.fullScreen);
    });
    m_doneButton = addButton(doneArea, [this] {
        if (m_delegate)
            m_delegate->settingsDone();
    });
    m_doneButton->setTitle("Done");

    m_stateLabel = std::make_shared<platform::Label>(frameOfTurned(frame.width(), stateArea));
    m_stateLabel->setTransform(platform::AffineTransform::rotation(quarterTurn));
    m_stateLabel->setTextColor(platform::Color::gray(0.85f));
    m_stateLabel->setFont(platform::Font::systemFont(12));
    m_stateLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_stateLabel->setNumberOfLines(0);
    m_view->addSubview(m_stateLabel);

    showChoices();
    refresh();
}

TTSettingsView::~TTSettingsView()
{
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    m_view->removeFromSuperview();
}

void TTSettingsView::addLabel(platform::Rect upright, const std::string& text, float size, bool bold)
{
    auto label = std::make_shared<platform::Label>(frameOfTurned(m_view->frame().width(), upright));
    label->setTransform(platform::AffineTransform::rotation(quarterTurn));
    label->setText(text);
    label->setTextColor(platform::Color::white());
    label->setFont(bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size));
    m_view->addSubview(label);
}

std::shared_ptr<platform::Button> TTSettingsView::addButton(platform::Rect upright, std::function<void()> action)
{
    auto button = std::make_shared<platform::Button>(frameOfTurned(m_view->frame().width(), upright));
    button->setTransform(platform::AffineTransform::rotation(quarterTurn));
    button->setTitleShadowColor(platform::Color::black());
    button->setAction(std::move(action));
    m_view->addSubview(button);
    return button;
}

void TTSettingsView::addOutputList(platform::Rect upright)
{
    m_outputs.push_back({});
    for (std::string& name : platform::AudioOutput::deviceNames())
        m_outputs.push_back(std::move(name));
    for (const std::string& name : m_outputs) {
        auto cell = std::make_shared<platform::TableViewCell>();
        cell->setText(shownName(name));
        m_cells.push_back(std::move(cell));
    }
    m_outputList = std::make_shared<platform::TableView>(frameOfUpright(m_view->frame().width(), upright));
    m_outputList->setDataSource(this);
    m_outputList->setDelegate(this);
    m_view->addSubview(m_outputList);
}

void TTSettingsView::chooseLatency(bool low)
{
    if (low == m_choices.lowLatency)
        return;
    m_choices.lowLatency = low;
    showChoices();
    if (m_delegate)
        m_delegate->settingsChoseLowLatency(low);
    refresh();
}

void TTSettingsView::chooseResampler(platform::ResamplerMode resampler)
{
    if (resampler == m_choices.resampler)
        return;
    m_choices.resampler = resampler;
    showChoices();
    if (m_delegate)
        m_delegate->settingsChoseResampler(resampler);
    refresh();
}

void TTSettingsView::chooseScratch(platform::ScratchMode scratch)
{
    if (scratch == m_choices.scratch)
        return;
    m_choices.scratch = scratch;
    showChoices();
    if (m_delegate)
        m_delegate->settingsChoseScratch(scratch);
}

void TTSettingsView::showChoices()
{
    showPair(*m_standardButton, *m_lowButton, m_choices.lowLatency);
    showPair(*m_nearestButton, *m_sincButton, m_choices.resampler == platform::ResamplerMode::sinc);
    showPair(*m_classicButton, *m_vinylButton, m_choices.scratch == platform::ScratchMode::vinyl);
    m_fullScreenButton->setTitle(m_choices.fullScreen ? "Full screen: on" : "Full screen: off");
    m_fullScreenButton->setTitleColor(m_choices.fullScreen ? chosenTitle : platform::Color::white());
    // An output given by a short name ("jack") is shown by what it opened.
    auto chosen = std::find(m_outputs.begin(), m_outputs.end(), m_choices.output);
    const std::string opened = platform::AudioOutput::state().device;
    if (chosen == m_outputs.end() && !opened.empty())
        chosen = std::find(m_outputs.begin(), m_outputs.end(), opened);
    m_outputList->selectRow(chosen == m_outputs.end() ? -1 : int(chosen - m_outputs.begin()));
}

std::string TTSettingsView::stateText() const
{
    const platform::AudioOutputState state = platform::AudioOutput::state();
    const std::shared_ptr<TTAudioPlayer> player = m_choices.player.lock();
    // What the record on the deck queues, else what the next one will.
    const double queued = player ? player->queuedSeconds()
                                 : TTAudioPlayer::queuedSeconds(state.sampleRate > 0 ? state.sampleRate : usualRate);
    std::string text;
    if (state.device.empty()) {
        text = player ? "Open: no sound device (playing without sound)\n"
                      : "Open: nothing yet (it opens with the first record)\n";
    } else {
        text = "Open: " + shownName(state.device) + "\n" + std::to_string(std::lround(state.sampleRate)) + " Hz, period "
            + (state.periodFrames ? std::to_string(state.periodFrames) + " frames" : std::string("not known yet")) + "\n";
    }
    text += "Latency: " + milliseconds(queued + state.deviceLatencySeconds);
    if (!state.device.empty())
        text += " (device " + milliseconds(state.deviceLatencySeconds) + ")";
    text += "\nReal-time priority: ";
    if (!state.scheduling.known)
        text += "not known yet";
    else if (state.scheduling.realTime)
        text += "yes (" + state.scheduling.policy + " " + std::to_string(state.scheduling.priority) + ")";
    else
        text += "no (" + state.scheduling.policy + ")";
    return text + "\n" + resamplerText(player.get());
}

// What the record on the deck reads with; a choice made since is for the
// next one.
std::string TTSettingsView::resamplerText(const TTAudioPlayer* player) const
{
    const std::string chosen = platform::resamplerName(m_choices.resampler);
    if (!player)
        return "Resampler: " + chosen + " (next record)";
    const std::string playing = platform::resamplerName(
        player->resampler() == TTResampler::sinc ? platform::ResamplerMode::sinc : platform::ResamplerMode::nearest);
    if (playing == chosen)
        return "Resampler: " + playing;
    return "Resampler: " + playing + " (next: " + chosen + ")";
}

void TTSettingsView::refresh()
{
    m_stateLabel->setText(stateText());
    scheduleRefresh();
}

// The period and the thread are known only once the device has called, a
// moment after an output opens.
void TTSettingsView::scheduleRefresh()
{
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    m_refreshTimer = platform::Timer::scheduled(refreshSeconds, [this] { refresh(); });
}

int TTSettingsView::tableViewNumberOfRowsInSection(platform::TableView&, int)
{
    return int(m_cells.size());
}

std::shared_ptr<platform::TableViewCell> TTSettingsView::tableViewCellForRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath)
{
    const auto row = size_t(indexPath.row);
    return row < m_cells.size() ? m_cells[row] : nullptr;
}

void TTSettingsView::tableViewDidSelectRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath)
{
    const auto row = size_t(indexPath.row);
    if (row >= m_outputs.size() || m_outputs[row] == m_choices.output)
        return;
    m_choices.output = m_outputs[row];
    if (m_delegate)
        m_delegate->settingsChoseOutput(m_choices.output);
    showChoices();
    refresh();
}
