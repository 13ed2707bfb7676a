// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/services/CommandLine.h"
#include "platform/screen/Geometry.h"
#include "platform/screen/TableView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TTAudioPlayer;
class TTSettingsDelegate;

namespace platform {
class Button;
class Label;
class Timer;
class View;
}

// The settings screen, over the deck beside the tab strip: the output from
// the list of outputs, the standard or low latency, the nearest-frame or
// sinc resampler, the classic or vinyl scratch and full screen, which it
// hands to its owner; and what is open now: the output with its rate and
// period, the latency in ms, whether the audio thread runs at real-time
// priority and how the record on the deck is read, read again every second
// while it is shown. Main thread.
class TTSettingsView final : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    // What is chosen when the screen opens, and what it needs to tell the
    // state.
    struct Choices {
        std::string output;
        bool lowLatency { false };
        platform::ResamplerMode resampler { platform::ResamplerMode::nearest };
        platform::ScratchMode scratch { platform::ScratchMode::classic };
        bool fullScreen { false };
        // The record's player on the deck, if there is one.
        std::weak_ptr<TTAudioPlayer> player;
    };

    static constexpr const char* defaultOutputTitle = "System default";
    static constexpr double refreshSeconds = 1;

    TTSettingsView(platform::Rect frame, TTSettingsDelegate* delegate, Choices choices);
    ~TTSettingsView() override;
    TTSettingsView(const TTSettingsView&) = delete;
    TTSettingsView& operator=(const TTSettingsView&) = delete;

    const std::shared_ptr<platform::View>& view() const { return m_view; }

    // Reads the output's state again and shows it.
    void refresh();

    int tableViewNumberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

    // For tests: what a person sees and touches.
    const std::shared_ptr<platform::TableView>& outputList() const { return m_outputList; }
    const std::vector<std::string>& outputs() const { return m_outputs; }
    const std::shared_ptr<platform::Button>& standardButton() const { return m_standardButton; }
    const std::shared_ptr<platform::Button>& lowButton() const { return m_lowButton; }
    const std::shared_ptr<platform::Button>& nearestButton() const { return m_nearestButton; }
    const std::shared_ptr<platform::Button>& sincButton() const { return m_sincButton; }
    const std::shared_ptr<platform::Button>& classicButton() const { return m_classicButton; }
    const std::shared_ptr<platform::Button>& vinylButton() const { return m_vinylButton; }
    const std::shared_ptr<platform::Button>& fullScreenButton() const { return m_fullScreenButton; }
    const std::shared_ptr<platform::Button>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<platform::Label>& stateLabel() const { return m_stateLabel; }
    const Choices& choices() const { return m_choices; }

private:
    void addLabel(platform::Rect upright, const std::string& text, float size, bool bold);
    std::shared_ptr<platform::Button> addButton(platform::Rect upright, std::function<void()> action);
    void addOutputList(platform::Rect upright);
    void chooseLatency(bool low);
    void chooseResampler(platform::ResamplerMode resampler);
    void chooseScratch(platform::ScratchMode scratch);
    std::string resamplerText(const TTAudioPlayer* player) const;
    void showChoices();
    std::string stateText() const;
    void scheduleRefresh();

    TTSettingsDelegate* m_delegate;
    Choices m_choices;
    std::shared_ptr<platform::View> m_view;
    // Row 0 is the system's default; then the outputs as the system lists them.
    std::vector<std::string> m_outputs;
    std::vector<std::shared_ptr<platform::TableViewCell>> m_cells;
    std::shared_ptr<platform::TableView> m_outputList;
    std::shared_ptr<platform::Button> m_standardButton;
    std::shared_ptr<platform::Button> m_lowButton;
    std::shared_ptr<platform::Button> m_nearestButton;
    std::shared_ptr<platform::Button> m_sincButton;
    std::shared_ptr<platform::Button> m_classicButton;
    std::shared_ptr<platform::Button> m_vinylButton;
    std::shared_ptr<platform::Button> m_fullScreenButton;
    std::shared_ptr<platform::Button> m_doneButton;
    std::shared_ptr<platform::Label> m_stateLabel;
    std::shared_ptr<platform::Timer> m_refreshTimer;
};
