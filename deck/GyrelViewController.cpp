// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelViewController.h"

#include "audio/TTAudioFile.h"
#include "audio/TTAudioPlayer.h"
#include "audio/UnreadableRecordMessage.h"
#include "controls/TTDeviationSlider.h"
#include "controls/TTEffectsView.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTScratchView.h"
#include "controls/TTSettingsView.h"
#include "deck/GyrelLogoButton.h"
#include "deck/MotionViews.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/Alert.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Label.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/services/SettingsFile.h"
#include "platform/screen/services/Timer.h"
#include "platform/screen/Window.h"
#include "transfer/TTFileTransfer.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// A quarter turn, so that text reads upright on the landscape screen.
constexpr float quarterTurn = static_cast<float>(std::numbers::pi / 2);
constexpr int landscapeOrientation = 3;
constexpr float tabBarStrip = 50;
// The record last played, shown selected when the record list opens.
constexpr const char* lastRecordKey = "records/lastChosen";

// Tells the user why the record chosen cannot be played; the alert takes
// itself off when its button is pressed.
void showUnreadableRecordAlert(const char* reason)
{
    std::make_shared<platform::Alert>("File error", unreadableRecordMessage(reason), nullptr, "Ok")->show();
}

// The deck's own tag and unknown tags give false: for those, openTab has already put the selection
// back on the deck's item, and tabBarDidSelectItem leaves it there.
bool isScreenTab(int32_t tag)
{
    return tag == GyrelViewController::transferTab || tag == GyrelViewController::effectsTab
        || tag == GyrelViewController::recordsTab || tag == GyrelViewController::scratchTab;
}

}

// Passes a change at the speed handler on to the pitch text, so that a speed chosen without
// setSliderValue shows as well.
class GyrelViewController::SpeedReadout final : public TTTurntableObserver {
public:
    explicit SpeedReadout(GyrelViewController& controller) : m_controller(controller) { }
    void turntableDidChange(const TTSpeedHandler& speedHandler) override
    {
        m_controller.showSpeedReadout(speedHandler.turntableDeviation());
    }

private:
    GyrelViewController& m_controller;
};

// The read-out is made from *this while the controller is still being built. It only stores the
// reference then; viewDidLoad registers it with the speed handler later.
GyrelViewController::GyrelViewController(Outlets outlets)
    : m_outlets(std::move(outlets))
    , m_speedReadout(std::make_shared<SpeedReadout>(*this))
{
}

GyrelViewController::~GyrelViewController()
{
    invalidateAndRemoveHoldTimer();
    // Another responder may have been set since viewDidLoad, so the window's is cleared only while
    // it is still this controller.
    if (m_outlets.window && m_outlets.window->keyResponder() == this)
        m_outlets.window->setKeyResponder(nullptr);
    // The speed handler lives on with its motion thread; it must not turn the
    // images of a deck that is gone, nor keep playing its record.
    takeImagesFromSpeedHandler();
    releasePlayer();
}

void GyrelViewController::loadView()
{
    // Without a deck view from the outlets, a plain view of the window's size stands in, so that
    // view() has a frame for panelFrame to cut from.
    setView(m_outlets.deckView ? m_outlets.deckView
                               : std::make_shared<platform::View>(platform::Rect(0, 0, platform::Window::screenWidth, platform::Window::screenHeight)));
}

void GyrelViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    if (m_outlets.speedHandler)
        m_outlets.speedHandler->addTurntableObserver(m_speedReadout);
    if (m_outlets.deviationSlider)
        m_outlets.deviationSlider->initWithNotifier(this);
    giveImagesToSpeedHandler();
    if (m_outlets.repeatButton)
        m_outlets.repeatButton->initImagesAndDelegate(this);
    if (m_outlets.window)
        m_outlets.window->setStatusBarOrientation(landscapeOrientation);
    m_circleMiddle = { 160, 214 };
    m_audioRepeats = false;
    m_touchInfo = {};
    m_audioPlayer.reset();
    // Looked up before selectDeck below, which hands m_deckTabBarItem to the tab bar and would
    // otherwise pass null.
    if (m_outlets.tabBar)
        m_deckTabBarItem = m_outlets.tabBar->itemWithTag(deckTab);
    selectDeck();
    if (m_outlets.deviationText)
        m_outlets.deviationText->setTransform(platform::AffineTransform::rotation(quarterTurn));
    if (m_outlets.window)
        m_outlets.window->setKeyResponder(this);
    if (m_outlets.settingsButton)
        m_outlets.settingsButton->setAction([this] { openSettings(); });
}

// Tabs

void GyrelViewController::tabBarDidSelectItem(platform::TabBar&, platform::TabBarItem& item)
{
    int32_t tag = item.tag();
    // Comes before the test for the same tab, so picking the tab that is already active still
    // closes the settings.
    closeSettings();
    if (tag == m_activeTabBar)
        return;
    // The old screen closes before the new one opens, and the new tag is stored last, because
    // closing can change m_activeTabBar itself. From transfer (1) to effects (2), closeTab runs
    // stopFileTransfer, whose selectDeck sets 4; that is cleared to 0, the panel opens, and 2 is
    // stored at the end.
    closeTab(m_activeTabBar);
    m_activeTabBar = 0;
    openTab(tag);
    // Closing the record list or the transfer screen selects the deck's item;
    // the screen that opened instead is what the bar must show.
    if (isScreenTab(tag) && m_outlets.tabBar)
        m_outlets.tabBar->setSelectedItem(&item);
    m_activeTabBar = tag;
}

void GyrelViewController::closeTab(int32_t tag)
{
    switch (tag) {
    case transferTab:
        std::puts("remove upload");
        // A stdout that goes to a pipe or a file is buffered in blocks, so without the flush the
        // line could show up much later.
        std::fflush(stdout);
        if (m_fileTransfer)
            m_fileTransfer->stopTransferring();
        // If m_fileTransfer is already empty by now, this only selects the deck.
        stopFileTransfer();
        break;
    case effectsTab:
        // Undoes the takeImagesFromSpeedHandler of openTab, so the platter, record and arm follow
        // the motion again.
        giveImagesToSpeedHandler();
        if (m_effectsView) {
            m_effectsView->view()->removeFromSuperview();
            m_effectsView.reset();
        }
        break;
    case recordsTab:
        // The picker is not reset here: its cancel is answered through choseMP3File without a
        // path, which lets it go.
        if (m_filePicker)
            m_filePicker->cancel();
        break;
    case scratchTab:
        giveImagesToSpeedHandler();
        if (m_scratchView) {
            m_scratchView->view()->removeFromSuperview();
            m_scratchView.reset();
        }
        break;
    default:
        break;
    }
}

void GyrelViewController::openTab(int32_t tag)
{
    switch (tag) {
    case transferTab:
        openSharingServer();
        break;
    case effectsTab:
        m_effectsView = std::make_shared<TTEffectsView>(panelFrame());
        view()->addSubview(m_effectsView->view());
        // The player is empty while no record is on the deck, so the panel can be opened with
        // none.
        m_effectsView->setPlayer(m_audioPlayer);
        // While the panel is up the speed handler has no display; closeTab must give the images
        // back, or the deck would stand still after the panel closes.
        takeImagesFromSpeedHandler();
        break;
    case recordsTab:
        openMP3File();
        break;
    case scratchTab:
        m_scratchView = std::make_shared<TTScratchView>(panelFrame());
        view()->addSubview(m_scratchView->view());
        m_scratchView->setPlayer(m_audioPlayer);
        // A plain pointer is enough, as m_outlets holds the speed handler for as long as the
        // controller exists.
        m_scratchView->setSpeedHandler(m_outlets.speedHandler.get());
        takeImagesFromSpeedHandler();
        break;
    default:
        if (m_outlets.tabBar)
            m_outlets.tabBar->setSelectedItem(m_deckTabBarItem);
        break;
    }
}

void GyrelViewController::openMP3File()
{
    m_filePicker = std::make_shared<TTFilePicker>(panelFrame(), this);
    if (platform::SettingsFile* settings = platform::programSettings()) {
        if (std::optional<std::string> last = settings->value(lastRecordKey))
            m_filePicker->selectRecord(*last);
    }
    view()->addSubview(m_filePicker->view());
}

void GyrelViewController::openSharingServer()
{
    // Beside the tab strip, as the other screens: another tab can be picked
    // while the transfer screen is shown.
    m_fileTransfer = TTFileTransfer::create(panelFrame(), this);
    view()->addSubview(m_fileTransfer->view());
}

// Changes only the bar's selection and the active tag; it closes no screen. Setting the tag
// matters after a screen ends by itself: with the old tag left in place, picking that tab again
// would count as no change and be ignored.
void GyrelViewController::selectDeck()
{
    if (m_outlets.tabBar)
        m_outlets.tabBar->setSelectedItem(m_deckTabBarItem);
    m_activeTabBar = deckTab;
}

// A view at y 0 with height 480 gives a panel at y 50 with height 430, which leaves the tab strip
// free to be touched.
platform::Rect GyrelViewController::panelFrame()
{
    platform::Rect frame = view()->frame();
    return { frame.x(), frame.y() + tabBarStrip, frame.width(), frame.height() - tabBarStrip };
}

// Call it only while the images are taken: assigning m_motionViews frees an earlier object before
// the speed handler is told of the new one.
void GyrelViewController::giveImagesToSpeedHandler()
{
    if (!m_outlets.speedHandler)
        return;
    m_motionViews = std::make_unique<MotionViews>(m_outlets.turntableImage.get(), m_outlets.vinylImage.get(),
                                                  m_outlets.pickupImage.get());
    m_outlets.speedHandler->setDisplay(m_motionViews.get());
}

void GyrelViewController::takeImagesFromSpeedHandler()
{
    if (!m_outlets.speedHandler)
        return;
    // The speed handler has only a plain pointer to the display, so it must drop it before the
    // object is freed.
    m_outlets.speedHandler->setDisplay(nullptr);
    m_motionViews.reset();
}

// Records

void GyrelViewController::choseMP3File(const std::optional<std::string>& path)
{
    platform::assertOnMainThread("GyrelViewController::choseMP3File");
    // Done for each answer, be it a cancel, a refused file or a good one, so the record tab can be
    // picked again afterwards.
    selectDeck();
    if (!path) {
        // This call is the picker's own answer, so the picker is handed to releaseLater instead of
        // being destroyed while its call may still be running.
        platform::releaseLater(std::move(m_filePicker));
        return;
    }
    // A file the reader refuses changes nothing on the deck: the record that
    // was there keeps playing under its own label, and the user is told why.
    if (TTAudioFile reader(*path); !reader.isLoaded()) {
        TTAudioPlayer::printAlert("TTAudioFile", 0);
        showUnreadableRecordAlert(reader.errString());
        platform::releaseLater(std::move(m_filePicker));
        return;
    }
    // Leaves m_audioPlayer empty. The new player is stored there only if load() succeeds, so the
    // test for an empty pointer further down tells a failed load.
    releasePlayer();
    std::shared_ptr<TTAudioPlayer> player = TTAudioPlayer::create(*path);
    if (player->load()) {
        m_audioPlayer = std::move(player);
        if (m_outlets.speedHandler)
            m_outlets.speedHandler->setPlayerDelegate(m_audioPlayer);
    }
    platform::releaseLater(std::move(m_filePicker));
    if (!m_audioPlayer) {
        // The sound output failed: the deck has no record, so the record
        // shows no label.
        if (m_outlets.vinylImage)
            m_outlets.vinylImage->setImage(platform::Image::named("lp_sized", "png"));
        return;
    }
    // The repeat setting belongs to the deck, not to one record, so each new player has to be
    // given it.
    m_audioPlayer->setRepeats(m_audioRepeats);
    // Saved only once the record has loaded, so a file that failed never replaces the last good
    // choice.
    if (platform::SettingsFile* settings = platform::programSettings())
        settings->setValue(lastRecordKey, *path);
    // If no label picture could be made, the record keeps the picture it has.
    if (std::shared_ptr<platform::Image> label = createVinylImageFromFile(*path); label && m_outlets.vinylImage)
        m_outlets.vinylImage->setImage(std::move(label));
}

// Stops the player explicitly, since it is shared and dropping this pointer need not destroy it.
// With no player it does nothing, so callers need not check first.
void GyrelViewController::releasePlayer()
{
    platform::assertOnMainThread("GyrelViewController::releasePlayer");
    if (!m_audioPlayer)
        return;
    m_audioPlayer->stop();
    if (m_outlets.speedHandler)
        m_outlets.speedHandler->unsetPlayerDelegate();
    m_audioPlayer.reset();
}

// Transfer

void GyrelViewController::stopFileTransfer()
{
    if (m_fileTransfer)
        platform::releaseLater(std::move(m_fileTransfer));
    selectDeck();
}

void GyrelViewController::alertViewClickedButtonAtIndex(platform::Alert& alert, int)
{
    // The alert arrives as a reference. The lock gives a pointer only if a shared_ptr owns the
    // alert; one without such an owner is left alone.
    if (std::shared_ptr<platform::View> shown = alert.weak_from_this().lock())
        platform::releaseLater(std::move(shown));
    // Only the view goes. m_fileTransfer and the active tag stay until closeTab or
    // stopFileTransfer ends the transfer.
    if (m_fileTransfer)
        m_fileTransfer->view()->removeFromSuperview();
}

// Deviation and repeat

void GyrelViewController::setSliderValue(float value)
{
    platform::assertOnMainThread("GyrelViewController::setSliderValue");
    if (m_outlets.speedHandler)
        m_outlets.speedHandler->setSliderValue(value);
    // Written here directly, so the text follows the slider even when there is no speed handler.
    showSpeedReadout(value);
}

void GyrelViewController::showSpeedReadout(float deviation)
{
    if (!m_outlets.deviationText)
        return;
    // 0.55 rev/s is 33 rpm, 0.75 rev/s 45.
    float speed = m_outlets.speedHandler ? m_outlets.speedHandler->selectedTurntableSpeed() : 0.75f;
    char text[32];
    // Times 60 turns rev/s into rpm, rounded because the float product need not be whole. A speed
    // of 0.55 with a deviation of -0.08 reads "33 × 0.92", with thin spaces around the sign; a
    // deviation of 0 reads 1.00.
    std::snprintf(text, sizeof text, "%ld\u2009\u00d7\u2009%1.2f", std::lround(speed * 60), static_cast<double>(deviation) + 1);
    m_outlets.deviationText->setText(text);
}

void GyrelViewController::setRepeats(bool repeats)
{
    platform::assertOnMainThread("GyrelViewController::setRepeats");
    // Kept even without a record, so that choseMP3File can pass it to the next player.
    m_audioRepeats = repeats;
    if (m_audioPlayer)
        m_audioPlayer->setRepeats(repeats);
}
