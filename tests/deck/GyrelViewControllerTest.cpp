// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelViewController.h"

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "controls/TTDeviationSlider.h"
#include "controls/TTEffectsView.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTScratchView.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelSpeedButtons.h"
#include "deck/GyrelStartButton.h"
#include "deck/MotionViews.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Alert.h"
#include "platform/screen/Button.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Label.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/Window.h"
#include "transfer/TTFileTransfer.h"
#include "tests/deck/DeckTestSupport.h"

#include <QImage>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>
#include <numbers>
#include <string>

using platform::Rect;

namespace {

// Drives a deck screen through GyrelViewController and checks what tab picks, chosen records, the
// slider and the motor switches do to the views, the speed handler and the audio engine's state.
// GoogleTest builds a new fixture, and so a new Deck, for each test. The tests act by pick(), by
// taps or by direct calls, then read the outlets, speedHandler() and the shared
// audioEngineState(). Some views and players are let go only after the call that drops them, so
// the checks on weak pointers come after Deck::settle() or Deck::waitUntil().
class DeckScreen : public ::testing::Test {
protected:
    // Runs once before the first fixture is built, so the output is switched to the null sink
    // before any Deck exists or any player starts.
    static void SetUpTestSuite() { platform::AudioOutput::useNullSink(); }

    GyrelViewController& controller() { return deck.controller(); }
    TTSpeedHandler& speedHandler() { return deck.speedHandler(); }
    const GyrelViewController::Outlets& outlets() { return controller().outlets(); }
    // Looks a tab up by its tag, not its position. An unknown tag records a failure but still
    // returns the first item, because the function must return a reference and an ASSERT cannot be
    // used in a function that returns a value. The test then goes on and is reported as failed.
    platform::TabBarItem& item(int tag)
    {
        if (platform::TabBarItem* item = outlets().tabBar->itemWithTag(tag))
            return *item;
        ADD_FAILURE() << "no tab item tagged " << tag;
        return *outlets().tabBar->items().front();
    }
    // Calls the controller's delegate method directly and leaves the bar alone. A later check of
    // selectedItem() therefore shows that the controller's handling moved the selection, not the
    // touch.
    void pick(int tag) { controller().tabBarDidSelectItem(*outlets().tabBar, item(tag)); }
    // Looks only at the direct children of the controller's view and compares addresses, so a view
    // nested deeper counts as not shown. The const_cast lets this const helper call the non-const
    // controller().
    bool deckShows(const platform::View* view) const
    {
        const auto& shown = const_cast<Deck&>(deck).controller().view()->subviews();
        return std::any_of(shown.begin(), shown.end(), [&](const auto& child) { return child.get() == view; });
    }
    // Compares by identity: the handler's display must be the controller's own MotionViews, and
    // that must hold the very images in the outlets. A null MotionViews gives false before
    // anything is dereferenced.
    bool speedHandlerHasTheImages()
    {
        const MotionViews* views = controller().motionViews();
        return views && speedHandler().display() == views && views->turntable() == outlets().turntableImage.get()
            && views->vinyl() == outlets().vinylImage.get() && views->pickup() == outlets().pickupImage.get();
    }
    bool speedHandlerHasNoImages()
    {
        return !speedHandler().display();
    }
    // A short stereo 16-bit WAVE record in the music directory.
    std::string record(const std::string& name)
    {
        std::filesystem::path path = deck.music().file(name);
        // Uses EXPECT because this helper returns a value. If writing fails, the path is still
        // returned and the test runs on, already marked as failed.
        EXPECT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, fixtures::patternSamples(44100, 2)));
        return path.string();
    }

    // Without a motion thread, no background work changes the speed between a test's call and the
    // check that follows it.
    Deck deck { TTSpeedHandler::createWithoutMotionThread() };
};

TEST_F(DeckScreen, AfterLoadingTheDeckIsSelectedAndThePitchReadsOne)
{
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_EQ(controller().deckTabBarItem(), &item(GyrelViewController::deckTab));
    EXPECT_EQ(outlets().tabBar->selectedItem(), &item(GyrelViewController::deckTab));
    // The escapes are a thin space, a multiplication sign and another thin space, so the text
    // reads 45 × 1.00. The read-out must match them exactly, as ordinary spaces would fail the
    // comparison.
    EXPECT_EQ(outlets().deviationText->text(), "45\u2009\u00d7\u20091.00") << "45 rpm, no pitch";
    EXPECT_EQ(outlets().deviationText->transform(), platform::AffineTransform::rotation(static_cast<float>(std::numbers::pi / 2)));
    EXPECT_TRUE(speedHandlerHasTheImages());
    EXPECT_EQ(deck.window().statusBarOrientation(), 3);
    // This is the middle of a 264-point record placed at (28, 82), the frame the label tests use:
    // 28 + 132 = 160 and 82 + 132 = 214.
    EXPECT_EQ(controller().circleMiddle(), (platform::Point { 160, 214 }));
    EXPECT_FALSE(controller().audioRepeats());
    EXPECT_FALSE(controller().audioPlayer());
    EXPECT_FALSE(speedHandler().isSpinning());
}

TEST_F(DeckScreen, TheInterfaceConnectsTheControlsToTheSpeedHandlerAndTheRecordsTab)
{
    EXPECT_EQ(deck.interface().startButton->controllerClass(), &speedHandler());
    // The button needs this item because it disables the records tab while the motor runs and
    // enables it again when the motor stops.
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
    // The pointer and the number of children are both noted before the second pick. Together they
    // show that the panel is neither built again nor added to the view a second time.
    TTEffectsView* panel = controller().effectsView();
    size_t children = controller().view()->subviews().size();
    pick(GyrelViewController::effectsTab);
    EXPECT_EQ(controller().effectsView(), panel);
    EXPECT_EQ(controller().view()->subviews().size(), children);
}

TEST_F(DeckScreen, PanelsCoverTheDeckBesideTheTabStripAndGiveTheImagesBack)
{
    // The panel starts at y = 50 and ends at 50 + 430 = 480, which leaves the first 50 points of
    // the portrait view to the tab strip. The list and the transfer screen are expected to fill
    // the same frame.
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
        // The test's own strong reference must go before the tab is left. Otherwise it would keep
        // the view alive and released.expired() could not become true.
        panel.reset();

        pick(GyrelViewController::deckTab);
        // Lets pending events run, since the view is released after the call that closes the panel
        // and not within it.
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
    // A record is loaded first so that there is a real player to compare. Without one, both sides
    // of the checks below could be null and would match without proving anything.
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
    // Puts a file where the list can find it, so that the row count below is not just a comparison
    // of zero with zero.
    record("one.wav");
    pick(GyrelViewController::recordsTab);
    TTFilePicker* picker = controller().filePicker();
    ASSERT_TRUE(picker);
    // Held weakly so that the test does not itself keep the table alive past the point where its
    // release is checked.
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
        // Goes from the list straight to a panel, so one pick both closes the list and opens the
        // panel. The bar must end on the panel's item and not fall back to the deck's.
        pick(tag);
        EXPECT_EQ(controller().activeTabBar(), tag);
        EXPECT_EQ(outlets().tabBar->selectedItem(), &item(tag));
        EXPECT_FALSE(controller().filePicker());
        // Returns to the deck so that the second round starts from the same state as the first.
        pick(GyrelViewController::deckTab);
    }
}

// The deck's own server serves on a loopback address of its own, so that
// other test programs can serve beside it.
constexpr const char* deckTestAddress = "127.0.0.20";

TEST_F(DeckScreen, TheTransferTabServesAndClosesLikeTheOthers)
{
    // Must come before the pick, because the server is already running when the pick returns, as
    // isServing() shows below.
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
    // Only the tab change lies inside the capture, so the text compared below is exactly what
    // closing the screen prints.
    pick(GyrelViewController::effectsTab);
    std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "remove upload\n");
    EXPECT_FALSE(controller().fileTransfer());
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::effectsTab);
    EXPECT_EQ(outlets().tabBar->selectedItem(), &item(GyrelViewController::effectsTab));
    // The controller has already dropped the screen, but the server's thread may hold it a little
    // longer. The test therefore polls up to a limit instead of checking once.
    EXPECT_TRUE(Deck::waitUntil([&] { return view.expired(); }, 20)) << "the screen goes once its server thread has ended";
    TTFileTransfer::setTransferAddress("");
}

TEST_F(DeckScreen, TheTransferScreensOwnButtonBringsTheDeckBack)
{
    TTFileTransfer::setTransferAddress(deckTestAddress);
    pick(GyrelViewController::transferTab);
    // The tap below is aimed at where the button lies on the screen, so the screen needs time to
    // come to rest first.
    Deck::settle(0.5);
    std::weak_ptr<platform::View> view = controller().fileTransfer()->view();
    deck.tap(deck.landscapeCenterOf(*controller().fileTransfer()->cancelButton()));
    EXPECT_FALSE(controller().fileTransfer());
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_EQ(outlets().tabBar->selectedItem(), &item(GyrelViewController::deckTab));
    // A second stop, now with no transfer screen left, must do nothing and leave the deck tab
    // active.
    controller().stopFileTransfer();
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_TRUE(Deck::waitUntil([&] { return view.expired(); }, 20));
    TTFileTransfer::setTransferAddress("");
}

TEST_F(DeckScreen, WithoutANetworkTheTransferTabSaysSoAndItsAlertTakesThePanelAway)
{
    // An empty list makes the machine look as if it had no network interface. It has to be in
    // place before the pick, because the screen looks for its address as it opens.
    platform::overrideInterfaceAddresses(std::vector<platform::InterfaceAddress> {});
    pick(GyrelViewController::transferTab);
    TTFileTransfer* screen = controller().fileTransfer();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->alert());
    EXPECT_EQ(screen->alert()->title(), "Network error");
    EXPECT_TRUE(screen->alert()->isVisible());
    EXPECT_EQ(screen->infoText()->text(), "");
    EXPECT_FALSE(screen->isServing());

    // Closing the alert takes the view off the deck but does not destroy the screen. The raw
    // pointer stays usable on the next line because the controller keeps the object until the tab
    // is left.
    screen->alert()->pressButton(0);
    EXPECT_FALSE(deckShows(screen->view().get()));
    EXPECT_TRUE(controller().fileTransfer()) << "the screen stays until its tab is left";
    pick(GyrelViewController::deckTab);
    EXPECT_FALSE(controller().fileTransfer());
    platform::useMachineInterfaceAddresses();
}

TEST_F(DeckScreen, AChosenRecordIsLoadedAttachedAndLabelled)
{
    // Set while there is no player yet, so the engine's flag checked below can only be right if
    // choosing a record passes the stored setting on.
    controller().setRepeats(true);
    // Keeping the old image alive means a new one cannot be given the same address, so the
    // comparison below cannot be misled.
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
    // A weak pointer watches the first player without owning it, since a shared one would prevent
    // the release being tested.
    std::weak_ptr<TTAudioPlayer> first = controller().audioPlayer();

    controller().choseMP3File(record("two.wav"));
    Deck::settle(0.1);

    // Gone, so the player the deck holds is another one (which may well
    // have been given the first one's memory).
    EXPECT_TRUE(first.expired()) << "the first player is released";
    ASSERT_TRUE(controller().audioPlayer());
    EXPECT_TRUE(speedHandler().hasPlayerDelegate());
    // Repeat was never switched on in this test, so the second player must start without it.
    EXPECT_FALSE(audioEngineState().audioRepeats.load());
}

TEST_F(DeckScreen, RepeatSetWithoutAPlayerIsKeptForTheNextOne)
{
    // An empty touch set is enough, as the button switches on the call itself and does not need a
    // touch position.
    outlets().repeatButton->touchesBegan(platform::TouchSet());
    EXPECT_TRUE(controller().audioRepeats());
    controller().choseMP3File(record("one.wav"));
    EXPECT_TRUE(audioEngineState().audioRepeats.load());
    // With a player loaded, the change reaches the engine at once. Before the record was chosen,
    // the controller could only keep it.
    controller().setRepeats(false);
    EXPECT_FALSE(audioEngineState().audioRepeats.load());
}

// Standard output redirected into a pipe for as long as it lives; what
// reached the pipe is what was written and flushed, nothing more.
class StandardOutputPipe {
public:
    StandardOutputPipe()
    {
        // Empties the stdio buffer while the real output is still in place. Text printed earlier
        // would otherwise land in the pipe and be taken for the tested code's output.
        std::fflush(stdout);
        EXPECT_EQ(pipe(m_pipe), 0);
        // This process holds the write end open, so a blocking read of an empty pipe would wait
        // forever. With O_NONBLOCK it returns -1 instead.
        fcntl(m_pipe[0], F_SETFL, O_NONBLOCK);
        m_saved = dup(STDOUT_FILENO);
        dup2(m_pipe[1], STDOUT_FILENO);
    }
    ~StandardOutputPipe()
    {
        // The flush has to come before the old descriptor is put back, so that text still buffered
        // goes into the pipe and is dropped instead of appearing on the real output.
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        close(m_pipe[0]);
        close(m_pipe[1]);
    }
    std::string flushed() const
    {
        std::string text;
        char chunk[256];
        // Reads in pieces of up to 256 bytes and stops at the first result that is not positive,
        // which for a drained pipe is -1. Nothing is flushed here, so a message still sitting in
        // the buffer is missing from the result.
        for (ssize_t got; (got = read(m_pipe[0], chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(got));
        return text;
    }

private:
    int m_pipe[2] {};
    int m_saved { -1 };
};

TEST_F(DeckScreen, ARecordThatCannotBeReadChangesNothingAndSaysWhy)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing and
        // convert to one.
        bool (*write)(const std::filesystem::path&);
        const char* reason;
    };
    const Case cases[] = {
        { "mono.wav", [](const std::filesystem::path& path) { return fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, fixtures::patternSamples(4410, 1)); },
          "Unsupported file format" },
        { "24-bit.wav", [](const std::filesystem::path& path) { return fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, fixtures::patternSamples(4410, 2)); },
          "Unsupported file format" },
        { "mono.ogg", [](const std::filesystem::path& path) { return fixtures::writeSoundFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, fixtures::patternSamples(4410, 1)); },
          "Only stereo records can be played" },
        { "text.wav", [](const std::filesystem::path& path) { return fixtures::writeText(path, "not a record at all"); },
          "Audio format not recognised" },
    };
    // A good record goes on first, so that each failed load has a player, a label and an attached
    // handler it could wrongly replace.
    controller().choseMP3File(record("playing.wav"));
    // Shared ownership keeps this player alive for the whole test, so equal pointers below mean
    // the same player and not a new one at a reused address.
    std::shared_ptr<TTAudioPlayer> playing = controller().audioPlayer();
    std::shared_ptr<platform::Image> label = outlets().vinylImage->image();
    for (const Case& c : cases) {
        std::filesystem::path path = deck.music().file(c.name);
        ASSERT_TRUE(c.write(path)) << c.name;
        std::string console;
        {
            // The inner block ends the redirection before the checks, so their failure messages
            // reach the real output. The text must be fetched inside it, because the destructor
            // flushes and closes the pipe.
            StandardOutputPipe output;
            controller().choseMP3File(path.string());
            console = output.flushed();
        }
        // The console line is the same for all four files. Only the alert's message tells the
        // reasons apart.
        EXPECT_EQ(console, "Couldn't open audiofile in function: TTAudioFile 0\n") << c.name << ": written at once";
        EXPECT_EQ(controller().audioPlayer(), playing) << c.name << ": the record that was there plays on";
        EXPECT_TRUE(playing->isPlaying());
        EXPECT_TRUE(speedHandler().hasPlayerDelegate());
        EXPECT_EQ(outlets().vinylImage->image(), label) << c.name << ": its label stays";
        EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);

        std::vector<platform::Alert*> alerts = platform::Alert::visibleAlerts();
        // Stops the test unless exactly one alert is up, because alerts[0] is used from here on.
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        EXPECT_EQ(alerts[0]->title(), "File error");
        // The reader's reason, then what to convert the file to.
        EXPECT_EQ(alerts[0]->message(), std::string("Solmira can't read this file: ") + c.reason
                      + ".\nSolmira plays 16-bit stereo WAVE, AIFF or Ogg Vorbis at 8, 22.05, 44.1 or 48 kHz.");
        EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string> { "Ok" });
        // Closes the alert so that the next file starts with none and its count of one is its own.
        alerts[0]->pressButton(0);
        Deck::settle();
        EXPECT_TRUE(platform::Alert::visibleAlerts().empty());
    }
}

TEST_F(DeckScreen, TheSliderSetsTheDeviationAndThePitchText)
{
    struct Case {
        float position;
        const char* text;
        float deviation;
    };
    // A position divided by 50 gives the deviation, and the text shows 1 plus that. So 10 gives
    // 0.2 and reads 1.20, while -10 gives -0.2 and reads 0.80. The last case returns to 0 from 5
    // and must read 1.00 again.
    const Case cases[] = { { 10, "45\u2009\u00d7\u20091.20", 0.2f }, { -10, "45\u2009\u00d7\u20090.80", -0.2f }, { 5, "45\u2009\u00d7\u20091.10", 0.1f }, { 0, "45\u2009\u00d7\u20091.00", 0 } };
    for (const Case& c : cases) {
        outlets().deviationSlider->setValue(c.position);
        EXPECT_EQ(outlets().deviationText->text(), c.text);
        EXPECT_FLOAT_EQ(speedHandler().turntableDeviation(), c.deviation);
    }
}

// Compares pixels instead of image objects, so two separately loaded copies of one picture still
// match. If the view has no image or the named picture is not found, the result is false.
bool showsPicture(const platform::ImageView& view, const char* name)
{
    std::shared_ptr<platform::Image> expected = platform::Image::named(name, "png");
    return view.image() && expected && view.image()->pixels() == expected->pixels();
}

// The start button's light, the records tab and the read-out show the
// motor as it is, whether the deck's button or the scratch pad's key
// switched it.
TEST_F(DeckScreen, TheControlsFollowTheMotorWhicheverControlSwitchesIt)
{
    auto* startButton = dynamic_cast<GyrelStartButton*>(deck.interface().startButton.get());
    ASSERT_TRUE(startButton);
    auto padKey = [&] {
        Deck::settle(0.5); // the pad slides in
        deck.tap(deck.landscapeCenterOf(*controller().scratchView()->view()));
        // The key's place is given in the pad's own coordinates. It is converted out of the pad
        // and then turned to landscape, because tap() takes landscape points.
        platform::Point key = Deck::landscapeFromPortrait(controller().scratchView()->view()->convertPointToView({ 40, 30 }, nullptr));
        deck.tap(key);
    };
    deck.tap(deck.landscapeCenterOf(*startButton));
    ASSERT_TRUE(speedHandler().isSpinning());
    EXPECT_TRUE(showsPicture(*startButton->pictureView(), "start_button_on"));
    EXPECT_FALSE(item(GyrelViewController::recordsTab).isEnabled());

    pick(GyrelViewController::scratchTab);
    padKey();
    ASSERT_FALSE(speedHandler().isSpinning()) << "the pad's key stopped the motor";
    EXPECT_TRUE(showsPicture(*startButton->pictureView(), "start_button"));
    EXPECT_TRUE(item(GyrelViewController::recordsTab).isEnabled()) << "a record can be chosen again";
    pick(GyrelViewController::deckTab);

    // The pad stopped the motor, so this press must start it. A button that only remembered its
    // own last press would still count as on and switch off here.
    deck.tap(deck.landscapeCenterOf(*startButton));
    EXPECT_TRUE(speedHandler().isSpinning()) << "the button's next press starts the motor";
    EXPECT_TRUE(showsPicture(*startButton->pictureView(), "start_button_on"));
}

TEST_F(DeckScreen, TheChosenSpeedIsLitAndReadBesideThePitch)
{
    auto* speedButtons = dynamic_cast<GyrelSpeedButtons*>(deck.interface().speedButtons.get());
    ASSERT_TRUE(speedButtons);
    EXPECT_TRUE(showsPicture(*speedButtons->pictureView(), "speed_buttons_45")) << "45 rpm at start";
    // Moves the pitch away from 1.00, so the read-outs below also show that changing the speed
    // keeps the deviation.
    outlets().deviationSlider->setValue(5);
    struct Step {
        float y;
        const char* picture;
        const char* readout;
    };
    // The deck starts at 45, so 33 is pressed first. That way both taps change the speed.
    const Step steps[] = {
        { 20, "speed_buttons_33", "33\u2009\u00d7\u20091.10" },
        { 70, "speed_buttons_45", "45\u2009\u00d7\u20091.10" },
    };
    for (const Step& step : steps) {
        platform::Point at = Deck::landscapeFromPortrait(speedButtons->convertPointToView({ 22, step.y }, nullptr));
        deck.tap(at);
        EXPECT_TRUE(showsPicture(*speedButtons->pictureView(), step.picture)) << step.picture;
        EXPECT_EQ(outlets().deviationText->text(), step.readout);
    }
}

TEST_F(DeckScreen, ARecordPutOnATurningPlatterPlaysAtOnce)
{
    // The platter turns before the record is put on, so attaching the player has to send the
    // speed. At the starting 45 rpm without pitch that is 1, whereas a record put on a resting
    // platter leaves it at 0.
    speedHandler().setTurntableSpins(true);
    controller().choseMP3File(record("spinning.wav"));
    ASSERT_TRUE(controller().audioPlayer());
    EXPECT_FLOAT_EQ(audioEngineState().audioSpeed.load(), 1);
}

TEST_F(DeckScreen, TheStartButtonLocksTheRecordsTabWhileTheMotorRuns)
{
    deck.interface().startButton->touchesBegan(platform::TouchSet());
    EXPECT_TRUE(speedHandler().isSpinning());
    EXPECT_FALSE(item(GyrelViewController::recordsTab).isEnabled());
    // The same call switches the motor the other way, so stopping it must also unlock the tab.
    deck.interface().startButton->touchesBegan(platform::TouchSet());
    EXPECT_FALSE(speedHandler().isSpinning());
    EXPECT_TRUE(item(GyrelViewController::recordsTab).isEnabled());
}

TEST_F(DeckScreen, GesturesActOnlyOnTheDeckTab)
{
    pick(GyrelViewController::effectsTab);
    // The touch lies exactly at circleMiddle(), over the platter, yet no touch is taken up because
    // the effects tab is active.
    platform::Touch finger({ 160, 214 }, 0);
    controller().touchesBegan(platform::TouchSet(&finger));
    EXPECT_EQ(controller().touchInfo().theTouch, nullptr);
}

}
