// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/TTRepeatDelegate.h"
#include "controls/TTSettingsDelegate.h"
#include "controls/TTSliderNotifier.h"
#include "library/TTFilePickerDelegate.h"
#include "platform/screen/Alert.h"
#include "platform/screen/services/CommandLine.h"
#include "platform/screen/Geometry.h"
#include "platform/screen/KeyResponder.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/ViewController.h"
#include "transfer/TTFileTransferDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TTAudioPlayer;
class TTDeviationSlider;
class TTEffectsView;
class TTFileTransfer;
class TTFilePicker;
class TTRepeatButton;
class TTScratchView;
class TTSettingsView;
class TTSpeedButtons;
class TTSpeedHandler;
class TTStartButton;

class GyrelLogoButton;
class MotionViews;

namespace platform {
class Image;
class ImageView;
class Label;
class Timer;
class Touch;
class Window;
}

// The deck screen: platter, record, tone arm and controls, with a tab bar
// that opens the other screens over it. It links the speed handler to the
// three images it turns, makes a player for each record chosen, gives the
// record its label, shows the pitch and keeps the repeat setting, and turns
// fingers on the record into record speeds. Everything runs on the main
// thread.
class GyrelViewController final : public platform::ViewController,
                                  public TTFilePickerDelegate,
                                  public platform::TabBarDelegate,
                                  public TTSliderNotifier,
                                  public TTRepeatDelegate,
                                  public platform::KeyResponder,
                                  public TTFileTransferDelegate,
                                  public TTSettingsDelegate {
public:
    // Tab tags.
    static constexpr int32_t transferTab = 1;
    static constexpr int32_t effectsTab = 2;
    static constexpr int32_t recordsTab = 3;
    static constexpr int32_t deckTab = 4;
    static constexpr int32_t scratchTab = 5;

    // Disc numbers of the gestures: a touch is on the record or on none.
    static constexpr uint32_t noDisc = 0;
    static constexpr uint32_t recordDisc = 2;

    static constexpr double holdSeconds = 0.2;

    // What the interface description makes and connects; the views belong
    // to `deckView`'s tree.
    struct Outlets {
        // Not owned: the application delegate owns the window.
        platform::Window* window { nullptr };
        std::shared_ptr<platform::View> deckView;
        std::shared_ptr<platform::ImageView> turntableImage;
        std::shared_ptr<platform::ImageView> vinylImage;
        std::shared_ptr<TTDeviationSlider> deviationSlider;
        std::shared_ptr<TTSpeedHandler> speedHandler;
        std::shared_ptr<platform::ImageView> pickupImage;
        std::shared_ptr<TTRepeatButton> repeatButton;
        std::shared_ptr<platform::TabBar> tabBar;
        std::shared_ptr<platform::Label> deviationText;
        // The keyboard's way to the motor and the speed.
        std::shared_ptr<TTStartButton> startButton;
        std::shared_ptr<TTSpeedButtons> speedButtons;
        // The maker's logo: a press opens the settings.
        std::shared_ptr<GyrelLogoButton> settingsButton;
    };

    // The followed touch. The touch is the platform's, not owned.
    struct TouchInfo {
        platform::Touch* theTouch { nullptr };
        platform::Point prevLocation;
        uint32_t prevQuadrant { 1 };
        double prevTimestamp { 0 };
        uint32_t startDisc { noDisc };
        float prevRPS { 0 };
        bool isAHold { false };
    };

    explicit GyrelViewController(Outlets outlets);
    ~GyrelViewController() override;

    // Tabs.
    void tabBarDidSelectItem(platform::TabBar& tabBar, platform::TabBarItem& item) override;
    void openMP3File();
    void openSharingServer();
    // The record list's answer: a record's full path, or nothing on cancel.
    void choseMP3File(const std::optional<std::string>& path) override;
    // The transfer screen ended (its Stop, or the tab left).
    void stopFileTransfer() override;
    // The transfer screen's network-error alert was dismissed.
    void alertViewClickedButtonAtIndex(platform::Alert& alert, int buttonIndex) override;

    // The keyboard: each shortcut acts as a touch on its control does, and
    // only while a touch could reach that control.
    void keyPressed(platform::Key key, bool isAutoRepeat) override;

    // The settings screen, over the deck; any tab picked closes it.
    void openSettings();
    void closeSettings();
    void settingsChoseOutput(const std::string& output) override;
    void settingsChoseLowLatency(bool low) override;
    void settingsChoseResampler(platform::ResamplerMode resampler) override;
    void settingsChoseScratch(platform::ScratchMode scratch) override;
    void settingsChoseFullScreen(bool fullScreen) override;
    void settingsDone() override;

    void setSliderValue(float value) override;
    void setRepeats(bool repeats) override;

    // The record's label picture: the shipped record with the file's name on
    // a white square at its centre, as large as the record image.
    std::shared_ptr<platform::Image> createVinylImageFromFile(const std::string& path) const;
    // The label's text: the last path component without its last extension.
    static std::string labelTextForFile(const std::string& path);

    // Disc gestures.
    uint32_t determineTouchDisc(const platform::Touch& touch);
    uint32_t determineStartQuadrant(platform::Point point) const;
    // The direction of `point` from the centre in degrees, 0 to 360, growing
    // clockwise on the screen; nothing for the centre itself.
    std::optional<float> angleOfPoint(platform::Point point, uint32_t quadrant) const;
    void touchesBegan(const platform::TouchSet& touches) override;
    void touchesMoved(const platform::TouchSet& touches) override;
    void touchesEnded(const platform::TouchSet& touches) override;
    // The platform took the touch away: it ends like a lifted finger.
    void touchesCancelled(const platform::TouchSet& touches) override;
    void touchesChangedWithEvent();
    void touchesCancelled();
    void touchIsAHold();
    void invalidateAndRemoveHoldTimer();
    // How a finger on the record moves it: by its speed (classic), or by its
    // angle, the record staying under the finger (vinyl). A finger holding
    // the record when it changes is let go.
    void setScratchMode(platform::ScratchMode mode);
    platform::ScratchMode scratchMode() const { return m_scratchMode; }
    // How the records put on the deck from now on are read between their
    // frames; the one on the deck keeps how it was loaded.
    static void setResampler(platform::ResamplerMode mode);
    static platform::ResamplerMode resampler();

    // State, for the interface description, the tools and the tests.
    const Outlets& outlets() const { return m_outlets; }
    // The deck's display of the speed handler's motion; null while the
    // images are taken from it.
    const MotionViews* motionViews() const { return m_motionViews.get(); }
    int32_t activeTabBar() const { return m_activeTabBar; }
    platform::TabBarItem* deckTabBarItem() const { return m_deckTabBarItem; }
    bool audioRepeats() const { return m_audioRepeats; }
    platform::Point circleMiddle() const { return m_circleMiddle; }
    const TouchInfo& touchInfo() const { return m_touchInfo; }
    bool hasPendingHoldTimer() const { return m_holdTimer != nullptr; }
    const std::shared_ptr<TTAudioPlayer>& audioPlayer() const { return m_audioPlayer; }
    TTFilePicker* filePicker() const { return m_filePicker.get(); }
    TTFileTransfer* fileTransfer() const { return m_fileTransfer.get(); }
    TTEffectsView* effectsView() const { return m_effectsView.get(); }
    TTScratchView* scratchView() const { return m_scratchView.get(); }
    TTSettingsView* settingsView() const { return m_settingsView.get(); }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void closeTab(int32_t tag);
    void openTab(int32_t tag);
    void selectDeck();
    // The panel frame of the effects panel, the record list and the scratch
    // pad: the view's frame less the tab bar's strip.
    platform::Rect panelFrame();
    void giveImagesToSpeedHandler();
    void takeImagesFromSpeedHandler();
    void releasePlayer();
    // The record's player follows a new output or latency; the device it
    // left is closed.
    void reopenOutput();
    // The pitch read-out: the chosen speed beside the pitch factor.
    void showSpeedReadout(float deviation);
    class SpeedReadout;
    // Whether a touch at `point` of `control` would reach it, not some
    // screen shown over it.
    bool canTouch(const platform::View& control, platform::Point point) const;
    void pickTabAt(size_t index);
    void pressStartStop();

    void follow(platform::Touch& touch, uint32_t disc);
    void startHoldTimer();
    // The degrees from the last step's point to `location`, -180 to 180;
    // nothing when either has no direction (a point at the centre).
    std::optional<float> stepDegrees(platform::Point location) const;
    // One drag step's smoothed finger speed in rev/s; nothing when the step
    // has no direction.
    std::optional<float> fingerSpeed(const platform::Touch& touch, platform::Point location);
    void endTouch();

    // The vinyl scratch: the hand takes the record where it is, turns it by
    // its own angle, and gives it back.
    bool followsHand() const { return m_scratchMode == platform::ScratchMode::vinyl; }
    void gripRecord();
    void turnRecordByHand(float degrees, double seconds);
    void releaseRecord();

    Outlets m_outlets;
    // What shows the speed handler's motion while the deck has its images
    // given to it.
    std::unique_ptr<MotionViews> m_motionViews;
    platform::TabBarItem* m_deckTabBarItem { nullptr };
    std::shared_ptr<platform::Timer> m_holdTimer;
    platform::Point m_circleMiddle { 160, 214 };
    TouchInfo m_touchInfo;
    platform::ScratchMode m_scratchMode { platform::ScratchMode::classic };
    // The hand on the record in the vinyl scratch: the degrees it has turned
    // the record since it took it, its smoothed speed in degrees a second,
    // and the record's angle on screen when it took it.
    struct HandGrip {
        double degrees { 0 };
        double degreesPerSecond { 0 };
        float angleAtGrip { 0 };
    };
    HandGrip m_handGrip;
    std::shared_ptr<TTFilePicker> m_filePicker;
    std::shared_ptr<TTFileTransfer> m_fileTransfer;
    std::shared_ptr<TTAudioPlayer> m_audioPlayer;
    std::shared_ptr<TTEffectsView> m_effectsView;
    std::shared_ptr<TTScratchView> m_scratchView;
    std::shared_ptr<TTSettingsView> m_settingsView;
    int32_t m_activeTabBar { 0 };
    bool m_audioRepeats { false };
    // Keeps the read-out with the speed chosen, whichever control chose it.
    std::shared_ptr<SpeedReadout> m_speedReadout;
};
