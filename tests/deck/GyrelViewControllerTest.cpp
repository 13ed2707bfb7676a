#include "deck/GyrelViewController.h"

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "controls/TTDeviationSlider.h"
#include "controls/TTEffectsView.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTScratchView.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelAppDelegate.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Button.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Label.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/Window.h"
#include "transfer/TTFileTransfer.h"
#include "tests/deck/DeckTestSupport.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numbers>
#include <string>

using platform::Rect;

namespace {

class DeckScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::AudioOutput::useNullSink(); }

    GyrelViewController& controller() { return deck.controller(); }
    TTSpeedHandler& speedHandler() { return deck.speedHandler(); }
    const GyrelViewController::Outlets& outlets() { return controller().outlets(); }
    platform::TabBarItem& item(int tag)
    {
        for (const auto& item : outlets().tabBar->items()) {
            if (item->tag() == tag)
                return *item;
        }
        ADD_FAILURE() << "no tab item tagged " << tag;
        return *outlets().tabBar->items().front();
    }
    void pick(int tag) { controller().tabBarDidSelectItem(*outlets().tabBar, item(tag)); }
    bool deckShows(const platform::View* view) const
    {
        const auto& shown = const_cast<Deck&>(deck).controller().view()->subviews();
        return std::any_of(shown.begin(), shown.end(), [&](const auto& child) { return child.get() == view; });
    }
    bool speedHandlerHasTheImages()
    {
        return speedHandler().turntableDelegate() == outlets().turntableImage.get()
            && speedHandler().vinylDelegate() == outlets().vinylImage.get()
            && speedHandler().pickupDelegate() == outlets().pickupImage.get();
    }
    bool speedHandlerHasNoImages()
    {
        return !speedHandler().turntableDelegate() && !speedHandler().vinylDelegate() && !speedHandler().pickupDelegate();
    }
    // A short stereo 16-bit WAVE record in the music directory.
    std::string record(const std::string& name)
    {
        std::filesystem::path path = deck.music().file(name);
        EXPECT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, fixtures::patternSamples(44100, 2)));
        return path.string();
    }

    Deck deck { TTSpeedHandler::createWithoutMotionThread() };
};

TEST_F(DeckScreen, AfterLoadingTheDeckIsSelectedAndThePitchReadsOne)
{
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_EQ(controller().deckTabBarItem(), &item(GyrelViewController::deckTab));
    EXPECT_EQ(outlets().tabBar->selectedItem(), &item(GyrelViewController::deckTab));
    EXPECT_EQ(outlets().deviationText->text(), "1.00");
    EXPECT_EQ(outlets().deviationText->transform(), platform::AffineTransform::rotation(static_cast<float>(std::numbers::pi / 2)));
    EXPECT_TRUE(speedHandlerHasTheImages());
    EXPECT_EQ(deck.window().statusBarOrientation(), 3);
    EXPECT_EQ(controller().circleMiddle(), (platform::Point { 160, 214 }));
    EXPECT_FALSE(controller().audioRepeats());
    EXPECT_FALSE(controller().audioPlayer());
    EXPECT_FALSE(speedHandler().isSpinning());
}

TEST_F(DeckScreen, TheInterfaceConnectsTheControlsToTheSpeedHandlerAndTheRecordsTab)
{
    EXPECT_EQ(deck.interface().startButton->controllerClass(), &speedHandler());
    EXPECT_EQ(deck.interface().startButton->filePickerButton(), &item(GyrelViewController::recordsTab));
    std::vector<int> tags;
    for (const auto& each : outlets().tabBar->items())
        tags.push_back(each->tag());
    EXPECT_EQ(tags, (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(outlets().deviationSlider->frame().width(), 240);
}

TEST_F(DeckScreen, PickingTheActiveTabDoesNothing)
{
    pick(GyrelViewController::deckTab);
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);

    pick(GyrelViewController::effectsTab);
    TTEffectsView* panel = controller().effectsView();
    size_t children = controller().view()->subviews().size();
    pick(GyrelViewController::effectsTab);
    EXPECT_EQ(controller().effectsView(), panel);
    EXPECT_EQ(controller().view()->subviews().size(), children);
}

TEST_F(DeckScreen, PanelsCoverTheDeckBesideTheTabStripAndGiveTheImagesBack)
{
    const Rect panelFrame(0, 50, 320, 430);
    for (int tag : { GyrelViewController::effectsTab, GyrelViewController::scratchTab }) {
        SCOPED_TRACE(tag);
        pick(tag);
        std::shared_ptr<platform::View> panel = tag == GyrelViewController::effectsTab
            ? controller().effectsView()->view()
            : controller().scratchView()->view();
        std::weak_ptr<platform::View> released = panel;
        EXPECT_EQ(controller().activeTabBar(), tag);
        EXPECT_EQ(panel->frame(), panelFrame);
        EXPECT_TRUE(deckShows(panel.get()));
        EXPECT_TRUE(speedHandlerHasNoImages());
        EXPECT_EQ(outlets().tabBar->selectedItem(), &item(tag));
        panel.reset();

        pick(GyrelViewController::deckTab);
        Deck::settle(0);
        EXPECT_TRUE(speedHandlerHasTheImages());
        EXPECT_FALSE(controller().effectsView());
        EXPECT_FALSE(controller().scratchView());
        EXPECT_TRUE(released.expired()) << "the panel's view is gone";
        EXPECT_EQ(outlets().tabBar->selectedItem(), &item(GyrelViewController::deckTab));
    }
}

TEST_F(DeckScreen, PanelsGetThePlayerAndTheScratchPadTheSpeedHandler)
{
    controller().choseMP3File(record("one.wav"));
    pick(GyrelViewController::effectsTab);
    EXPECT_EQ(controller().effectsView()->audioPlayer(), controller().audioPlayer());
    pick(GyrelViewController::scratchTab);
    EXPECT_EQ(controller().scratchView()->audioPlayer(), controller().audioPlayer());
    EXPECT_EQ(controller().scratchView()->speedHandler(), &speedHandler());
    EXPECT_FALSE(controller().effectsView());
}

TEST_F(DeckScreen, TheRecordsTabOpensTheListAndLeavingItCancelsIt)
{
    record("one.wav");
    pick(GyrelViewController::recordsTab);
    TTFilePicker* picker = controller().filePicker();
    ASSERT_TRUE(picker);
    std::weak_ptr<platform::TableView> table = picker->view();
    EXPECT_EQ(picker->view()->frame(), Rect(0, 50, 320, 430));
    EXPECT_TRUE(deckShows(picker->view().get()));
    EXPECT_EQ(picker->view()->numberOfRows(), static_cast<int>(TTFilePicker::readFileList().size()));

    pick(GyrelViewController::deckTab);
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_FALSE(controller().filePicker());
    Deck::settle(0);
    EXPECT_TRUE(table.expired()) << "released after the event, and off the screen";
    EXPECT_FALSE(controller().audioPlayer());
}

TEST_F(DeckScreen, LeavingTheListForAPanelShowsThePanelsTabSelected)
{
    for (int tag : { GyrelViewController::effectsTab, GyrelViewController::scratchTab }) {
        pick(GyrelViewController::recordsTab);
        pick(tag);
        EXPECT_EQ(controller().activeTabBar(), tag);
        EXPECT_EQ(outlets().tabBar->selectedItem(), &item(tag));
        EXPECT_FALSE(controller().filePicker());
        pick(GyrelViewController::deckTab);
    }
}

// The deck's own server serves on a loopback address of its own, so that
// other test programs can serve beside it.
constexpr const char* deckTestAddress = "127.0.0.20";

bool waitUntilGone(const std::weak_ptr<platform::View>& view)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!view.expired() && std::chrono::steady_clock::now() < deadline)
        Deck::settle(0.02);
    return view.expired();
}

TEST_F(DeckScreen, TheTransferTabServesAndClosesLikeTheOthers)
{
    TTFileTransfer::setTransferAddress(deckTestAddress);
    pick(GyrelViewController::transferTab);
    TTFileTransfer* screen = controller().fileTransfer();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(deckShows(screen->view().get()));
    EXPECT_EQ(screen->view()->frame(), Rect(0, 50, 320, 430)) << "the tab strip stays free";
    EXPECT_NE(screen->infoText()->text().find("http://127.0.0.20:8080/"), std::string::npos);
    EXPECT_TRUE(screen->isServing());
    EXPECT_EQ(outlets().tabBar->selectedItem(), &item(GyrelViewController::transferTab));
    std::weak_ptr<platform::View> view = screen->view();

    ::testing::internal::CaptureStdout();
    pick(GyrelViewController::effectsTab);
    std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "remove upload\n");
    EXPECT_FALSE(controller().fileTransfer());
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::effectsTab);
    EXPECT_EQ(outlets().tabBar->selectedItem(), &item(GyrelViewController::effectsTab));
    EXPECT_TRUE(waitUntilGone(view)) << "the screen goes once its server thread has ended";
    TTFileTransfer::setTransferAddress("");
}

TEST_F(DeckScreen, TheTransferScreensOwnButtonBringsTheDeckBack)
{
    TTFileTransfer::setTransferAddress(deckTestAddress);
    pick(GyrelViewController::transferTab);
    Deck::settle(0.5);
    std::weak_ptr<platform::View> view = controller().fileTransfer()->view();
    deck.tap(deck.landscapeCenterOf(*controller().fileTransfer()->cancelButton()));
    EXPECT_FALSE(controller().fileTransfer());
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_EQ(outlets().tabBar->selectedItem(), &item(GyrelViewController::deckTab));
    controller().stopFileTransfer();
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_TRUE(waitUntilGone(view));
    TTFileTransfer::setTransferAddress("");
}

TEST_F(DeckScreen, WithoutANetworkTheTransferTabSaysSoAndItsAlertTakesThePanelAway)
{
    platform::overrideInterfaceAddresses(std::vector<platform::InterfaceAddress> {});
    pick(GyrelViewController::transferTab);
    TTFileTransfer* screen = controller().fileTransfer();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->alert());
    EXPECT_EQ(screen->alert()->title(), "Network error");
    EXPECT_TRUE(screen->alert()->isVisible());
    EXPECT_EQ(screen->infoText()->text(), "");
    EXPECT_FALSE(screen->isServing());

    screen->alert()->pressButton(0);
    EXPECT_FALSE(deckShows(screen->view().get()));
    EXPECT_TRUE(controller().fileTransfer()) << "the screen stays until its tab is left";
    pick(GyrelViewController::deckTab);
    EXPECT_FALSE(controller().fileTransfer());
    platform::useMachineInterfaceAddresses();
}

TEST_F(DeckScreen, AChosenRecordIsLoadedAttachedAndLabelled)
{
    controller().setRepeats(true);
    std::shared_ptr<platform::Image> blank = outlets().vinylImage->image();

    controller().choseMP3File(record("First Take.wav"));

    ASSERT_TRUE(controller().audioPlayer());
    EXPECT_TRUE(controller().audioPlayer()->isPlaying());
    EXPECT_TRUE(speedHandler().hasPlayerDelegate());
    EXPECT_TRUE(audioEngineState().audioRepeats.load()) << "the repeat setting is handed on";
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    ASSERT_TRUE(outlets().vinylImage->image());
    EXPECT_NE(outlets().vinylImage->image(), blank);
    EXPECT_EQ(outlets().vinylImage->image()->size(), (platform::Size { 264, 264 }));
    EXPECT_EQ(audioEngineState().audioSpeed.load(), 0) << "attaching sends no speed";
}

TEST_F(DeckScreen, ASecondRecordStopsDetachesAndReleasesTheFirst)
{
    controller().choseMP3File(record("one.wav"));
    std::weak_ptr<TTAudioPlayer> first = controller().audioPlayer();
    TTAudioPlayer* firstPlayer = first.lock().get();

    controller().choseMP3File(record("two.wav"));
    Deck::settle(0.1);

    EXPECT_TRUE(first.expired()) << "the first player is released";
    ASSERT_TRUE(controller().audioPlayer());
    EXPECT_NE(controller().audioPlayer().get(), firstPlayer);
    EXPECT_TRUE(speedHandler().hasPlayerDelegate());
    EXPECT_FALSE(audioEngineState().audioRepeats.load());
}

TEST_F(DeckScreen, RepeatSetWithoutAPlayerIsKeptForTheNextOne)
{
    outlets().repeatButton->touchesBegan(platform::TouchSet());
    EXPECT_TRUE(controller().audioRepeats());
    controller().choseMP3File(record("one.wav"));
    EXPECT_TRUE(audioEngineState().audioRepeats.load());
    controller().setRepeats(false);
    EXPECT_FALSE(audioEngineState().audioRepeats.load());
}

TEST_F(DeckScreen, ARecordThatFailsToLoadLeavesTheDeckWithoutAPlayer)
{
    controller().choseMP3File(record("one.wav"));
    std::filesystem::path broken = deck.music().file("broken.wav");
    ASSERT_TRUE(fixtures::writeText(broken, "not a record at all"));

    ::testing::internal::CaptureStdout();
    controller().choseMP3File(broken.string());
    ::testing::internal::GetCapturedStdout();

    EXPECT_FALSE(controller().audioPlayer());
    EXPECT_FALSE(speedHandler().hasPlayerDelegate());
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    ASSERT_TRUE(outlets().vinylImage->image()) << "the label is still made and shown";
    EXPECT_EQ(outlets().vinylImage->image()->size(), (platform::Size { 264, 264 }));
}

TEST_F(DeckScreen, TheSliderSetsTheDeviationAndThePitchText)
{
    struct Case {
        float position;
        const char* text;
        float deviation;
    };
    const Case cases[] = { { 10, "1.20", 0.2f }, { -10, "0.80", -0.2f }, { 5, "1.10", 0.1f }, { 0, "1.00", 0 } };
    for (const Case& c : cases) {
        outlets().deviationSlider->setValue(c.position);
        EXPECT_EQ(outlets().deviationText->text(), c.text);
        EXPECT_FLOAT_EQ(speedHandler().turntableDeviation(), c.deviation);
    }
}

TEST_F(DeckScreen, TheStartButtonLocksTheRecordsTabWhileTheMotorRuns)
{
    deck.interface().startButton->touchesBegan(platform::TouchSet());
    EXPECT_TRUE(speedHandler().isSpinning());
    EXPECT_FALSE(item(GyrelViewController::recordsTab).isEnabled());
    deck.interface().startButton->touchesBegan(platform::TouchSet());
    EXPECT_FALSE(speedHandler().isSpinning());
    EXPECT_TRUE(item(GyrelViewController::recordsTab).isEnabled());
}

TEST_F(DeckScreen, GesturesActOnlyOnTheDeckTab)
{
    pick(GyrelViewController::effectsTab);
    platform::Touch finger({ 160, 214 }, 0);
    controller().touchesBegan(platform::TouchSet(&finger));
    EXPECT_EQ(controller().touchInfo().theTouch, nullptr);
}

}
