// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screen as a person uses it, headless: synthetic mouse input
// on the real window opens it from the maker's logo, changes the latency
// and the resampler while a record plays, the scratch and picks an output;
// the choices reach the sound, the deck and the settings file, and the next
// run finds them, with the window as it was
// left and the last record selected in the list. Every test keeps its
// settings in a configuration folder of its own.

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioPlayer.h"
#include "controls/TTSettingsView.h"
#include "controls/TTDeviationSlider.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTSpeedButtons.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelInterface.h"
#include "deck/GyrelLogoButton.h"
#include "deck/GyrelViewController.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Button.h"
#include "platform/screen/services/CommandLine.h"
#include "platform/screen/Label.h"
#include "platform/screen/services/SettingsFile.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/TableView.h"
#include "platform/screen/Window.h"
#include "tests/deck/DeckTestSupport.h"

#include <QTemporaryDir>
#include <QWidget>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using platform::Point;

namespace {

// Serves both as the file name written into the music folder and as the row text rowOf() looks
// for, so the two must stay the same string.
constexpr const char* toneRecord = "Tone.wav";
// Used for the tone, for the file that holds it and in the arithmetic of the tests, so a change
// here moves the expected buffer times too.
constexpr int sampleRate = 44100;

// Makes interleaved stereo: `frames` is a count of sample pairs, the result holds twice as many
// values, and left and right are equal. Zero frames give an empty vector.
std::vector<int16_t> tone(int64_t frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames * 2));
    for (int64_t frame = 0; frame < frames; ++frame) {
        // The phase is worked out anew from the frame number, so no rounding error builds up over
        // a long tone. The cast cuts towards zero: frame 25 lies just before the first crest,
        // where the sine is about 0.99999, and becomes 7999.
        const auto value = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * double(frame) / sampleRate));
        samples[size_t(frame * 2)] = value;
        samples[size_t(frame * 2 + 1)] = value;
    }
    return samples;
}

// A file that does not exist gives an empty string, just as an empty file does, so a search for a
// key in it finds nothing and the test reports the key as missing.
std::string contents(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Looks at the end of the capture alone, so it tells whether sound is arriving now and not whether
// there ever was any. A sine passes through zero, so a whole stretch is searched and one sample
// other than zero is enough.
bool soundsAtTheEnd(const std::vector<int16_t>& heard)
{
    // 44100 / 20 is 2205 frames, a twentieth of a second, and with two samples a frame the tail is
    // 4410 samples.
    const size_t tail = sampleRate / 20 * 2;
    // Also guards the unsigned subtraction below, which would wrap round to a huge index on a
    // capture shorter than the tail.
    if (heard.size() < tail)
        return false;
    for (size_t index = heard.size() - tail; index < heard.size(); ++index) {
        if (heard[index] != 0)
            return true;
    }
    return false;
}

// Plays several runs of the program in one process. startRun() replaces the deck and the settings
// object while the configuration folder stays, so what one run saved is what the next one reads.
// Settings outside the deck, such as the output, the latency and the resampler, belong to the
// process and are put back in TearDown().
class SettingsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // Must come before the first settingsPath(), so that the tests read and write in the
        // temporary folder and leave the user's own settings alone. The last argument replaces a
        // value that is already set.
        setenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit().constData(), 1);
        // The sink is in place before any deck is built, since startRun() is called from the test
        // bodies, after this.
        capture = platform::useCaptureSink({ .sampleRate = 0, .realTimeClock = true });
        platform::AudioOutput::useLowLatency(false);
    }

    void TearDown() override
    {
        // The deck goes first, while the settings and the sink it ran with are still in place.
        deck.reset();
        platform::setProgramSettings(nullptr);
        platform::AudioOutput::useDeviceSink();
        platform::AudioOutput::useLowLatency(false);
        // The engine state outlives the deck, and a test that chose sinc would otherwise hand it
        // to the next test, which may expect nearest.
        audioEngineState().resampler.store(TTResampler::nearest);
        unsetenv("XDG_CONFIG_HOME");
    }

    // A run of the program: its settings read from the file, then the deck.
    void startRun()
    {
        // Without this the new deck would be built while the old one was still alive, because the
        // assignment below destroys the old one last. Closing it here also means the settings file
        // is read after the earlier run has ended.
        deck.reset();
        // Ownership passes to the program settings, and the object of the run before is replaced.
        // Tests therefore look at the file itself through contents() or a fresh SettingsFile.
        platform::setProgramSettings(std::make_unique<platform::SettingsFile>(settingsPath()));
        deck = std::make_unique<Deck>(TTSpeedHandler::create());
    }

    // Asked for anew at each call and never stored, so it cannot be taken before SetUp() has set
    // the folder.
    std::string settingsPath() const { return platform::SettingsFile::standardPath(); }
    GyrelViewController& controller() { return deck->controller(); }

    // Takes a point in the view's own coordinates, converts it out of the view, then turns it from
    // portrait to landscape, which is what Deck::tap() is given throughout.
    static Point onScreen(const platform::View& view, Point point)
    {
        return Deck::landscapeFromPortrait(view.convertPointToView(point, nullptr));
    }

    // Presses the middle of the item with that tag. A missing item is reported as a failure
    // without ending the test.
    void tapTab(int32_t tag)
    {
        const auto& tabBar = controller().outlets().tabBar;
        if (platform::TabBarItem* item = tabBar->itemWithTag(tag))
            deck->tap(onScreen(*tabBar, tabBar->frameOfItem(*item).center()));
        else
            ADD_FAILURE() << "no tab item tagged " << tag;
    }

    // The reference is good while the screen is open. Done or a tab closes it, after which
    // settingsView() is null, so a test that opens the screen again must use the reference from
    // the new call.
    TTSettingsView& openSettings()
    {
        deck->tap(deck->landscapeCenterOf(*controller().outlets().settingsButton));
        Deck::settle();
        EXPECT_NE(controller().settingsView(), nullptr) << "a press on the logo opens the settings";
        return *controller().settingsView();
    }

    void tapButton(const platform::Button& button)
    {
        deck->tap(deck->landscapeCenterOf(button));
        Deck::settle();
    }

    // Compares the text each cell shows, row by row, and returns the first match. The answer is -1
    // when no row has that name, so callers check it before they use it as a row.
    int rowOf(TTFilePicker& picker, const std::string& name)
    {
        platform::TableView& table = *picker.view();
        for (int row = 0; row < table.numberOfRows(); ++row) {
            if (picker.tableViewCellForRowAtIndexPath(table, { 0, row })->text() == name)
                return row;
        }
        return -1;
    }

    // Leaves a minute of tone playing, which is far more than the tests that call it need. The
    // file has to be written before the record is chosen, since chooseRecord() looks for its row
    // in the list. It returns nothing because the ASSERT macros can only be used in a void
    // function.
    void playTone()
    {
        ASSERT_TRUE(fixtures::writeSoundFile(deck->music().file(toneRecord), SF_FORMAT_WAV | SF_FORMAT_PCM_16, sampleRate, 2, tone(60LL * sampleRate)));
        chooseRecord(toneRecord);
        deck->tap(deck->landscapeCenterOf(*deck->interface().startButton));
        // Sound reaches the capture some time after the press, so this waits for it instead of
        // checking once.
        ASSERT_TRUE(Deck::waitUntil([&] { return soundsAtTheEnd(capture->recorded()); })) << "the record plays";
    }

    // What the next run starts with: the options it reads, with the
    // settings saved by this one.
    platform::CommandLineOptions nextRunOptions()
    {
        // A second object reads the file from disk, so an option counts only if this run has
        // really written it and not merely kept it in memory.
        platform::SettingsFile next(settingsPath());
        std::vector<std::string> arguments { "solmira" };
        // Holds the program name alone, with the closing null that argv has by convention. With no
        // options given on the command line, the saved settings are left to decide.
        std::vector<char*> argv { arguments[0].data(), nullptr };
        return platform::parseCommandLine(1, argv.data(), &next).options;
    }

    // Goes the whole way by touch: opens the records tab, finds the row and taps it. The motor
    // must be stopped, because the tab is disabled while it runs.
    void chooseRecord(const std::string& name)
    {
        tapTab(GyrelViewController::recordsTab);
        ASSERT_TRUE(Deck::waitUntil([&] { return controller().filePicker() != nullptr; }));
        TTFilePicker& picker = *controller().filePicker();
        const int row = rowOf(picker, name);
        // Ends the helper on -1, before a row that does not exist is asked for its centre.
        ASSERT_GE(row, 0);
        // Once slid in, the row is where the finger goes.
        Deck::settle(0.5);
        deck->tap(onScreen(*picker.view(), picker.view()->centerOfRow(row)));
        Deck::settle();
        ASSERT_TRUE(controller().audioPlayer()) << "the record is loaded";
    }

    // Declared first and so destroyed last: the folder is deleted after the deck and the capture
    // are gone.
    QTemporaryDir m_home;
    std::shared_ptr<platform::AudioCapture> capture;
    // Held by pointer so that startRun() can close one deck and open another within a test. It is
    // null until the first startRun().
    std::unique_ptr<Deck> deck;
};

TEST_F(SettingsEndToEnd, TheLogoOpensThemOverTheDeckWithoutCoveringAControlAndDoneClosesThem)
{
    startRun();
    const GyrelViewController::Outlets& outlets = controller().outlets();
    const platform::Rect logo = outlets.settingsButton->frame();
    const platform::View* controls[] = { outlets.startButton.get(), outlets.speedButtons.get(), outlets.deviationSlider.get(),
        outlets.repeatButton.get(), outlets.tabBar.get(), outlets.deviationText.get() };
    for (const platform::View* control : controls) {
        const platform::Rect frame = control->frame();
        // Two rectangles are apart when one ends before the other begins, across or down. Edges
        // that touch count as apart: a control that ends at x = 100 is clear of a logo that starts
        // at 100.
        const bool apart = frame.maxX() <= logo.x() || logo.maxX() <= frame.x() || frame.maxY() <= logo.y() || logo.maxY() <= frame.y();
        EXPECT_TRUE(apart) << "the logo's press area covers a control at " << frame.x() << ", " << frame.y();
    }

    TTSettingsView& settings = openSettings();
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_EQ(settings.outputs().front(), "") << "the system's default comes first";
    EXPECT_EQ(settings.outputList()->selectedRow(), 0);
    EXPECT_NE(settings.stateLabel()->text().find("Latency: 360 ms"), std::string::npos) << settings.stateLabel()->text();

    tapButton(*settings.doneButton());
    EXPECT_EQ(controller().settingsView(), nullptr);
    // The folder is new for this test, so a file at this path could only have been written by this
    // run.
    EXPECT_FALSE(std::ifstream(settingsPath()).good()) << "looking changed nothing, so nothing was written";
}

TEST_F(SettingsEndToEnd, PickingATabClosesThem)
{
    startRun();
    openSettings();
    tapTab(GyrelViewController::effectsTab);
    Deck::settle();
    EXPECT_EQ(controller().settingsView(), nullptr);
    EXPECT_NE(controller().effectsView(), nullptr);
}

// Checks that the output is reopened beneath a playing record: the player stays the same object,
// its queue shrinks, and the sound goes on from the same place.
TEST_F(SettingsEndToEnd, LowLatencyTakesEffectWhileTheRecordPlaysAndIsKept)
{
    startRun();
    playTone();
    // Sharing ownership keeps this player alive, so a replacement could not turn up at the same
    // address and pass for it in the comparison below.
    const std::shared_ptr<TTAudioPlayer> player = controller().audioPlayer();
    TTSettingsView& settings = openSettings();
    tapButton(*settings.lowButton());

    EXPECT_TRUE(platform::AudioOutput::isLowLatency());
    EXPECT_EQ(controller().audioPlayer(), player) << "the same record plays on";
    // Three buffers of 64 frames are 192 frames, or 0.00435 seconds at 44100, which the label
    // below shows as 4 ms.
    EXPECT_NEAR(player->queuedSeconds(), 3 * 64.0 / sampleRate, 1e-9) << "through short buffers now";
    EXPECT_NE(settings.stateLabel()->text().find("Latency: 4 ms"), std::string::npos) << settings.stateLabel()->text();
    const float before = player->positionInFile();
    // Throws away what was heard before the change, so the wait below can be satisfied only by
    // sound that came after it.
    capture->clearRecorded();
    // Asks for more than 22050 new frames, half a second, and for sound at the very end of them,
    // so a last remnant followed by silence does not pass.
    EXPECT_TRUE(Deck::waitUntil([&] { return capture->recordedFrames() > sampleRate / 2 && soundsAtTheEnd(capture->recorded()); }))
        << "the sound goes on through the reopened output";
    EXPECT_GT(player->positionInFile(), before) << "from where it was";
    EXPECT_NE(contents(settingsPath()).find("latency=low"), std::string::npos) << contents(settingsPath());

    // The next run starts with it.
    platform::AudioOutput::useLowLatency(false);
    // The running program's flag has just been cleared, so low must come from the saved file.
    EXPECT_EQ(nextRunOptions().latency, platform::LatencyMode::low);
}

// A player keeps the resampler it was loaded with, and the choice waits for the next load. The
// label shows both while they differ.
TEST_F(SettingsEndToEnd, TheSincResamplerIsForTheNextRecordAndIsKept)
{
    startRun();
    playTone();
    const std::shared_ptr<TTAudioPlayer> player = controller().audioPlayer();
    TTSettingsView& settings = openSettings();
    // Matches the end of the text, since a plain search for "Resampler: nearest" would also
    // succeed with "(next: sinc)" after it.
    EXPECT_TRUE(settings.stateLabel()->text().ends_with("\nResampler: nearest")) << settings.stateLabel()->text();
    tapButton(*settings.sincButton());

    EXPECT_EQ(controller().audioPlayer(), player) << "the same record plays on";
    EXPECT_EQ(player->resampler(), TTResampler::nearest) << "as it was loaded";
    EXPECT_NE(settings.stateLabel()->text().find("Resampler: nearest (next: sinc)"), std::string::npos)
        << settings.stateLabel()->text();
    EXPECT_NE(contents(settingsPath()).find("resampler=sinc"), std::string::npos) << contents(settingsPath());

    // The next record on the deck reads between its frames; the record list
    // opens only with the motor stopped.
    tapButton(*settings.doneButton());
    // The motor has been running since playTone(), so this press stops it.
    deck->tap(deck->landscapeCenterOf(*deck->interface().startButton));
    Deck::settle();
    chooseRecord(toneRecord);
    // Choosing the same file again still makes a new player. The old one is held above, so the two
    // addresses cannot coincide.
    ASSERT_NE(controller().audioPlayer(), player);
    EXPECT_EQ(controller().audioPlayer()->resampler(), TTResampler::sinc);
    EXPECT_TRUE(openSettings().stateLabel()->text().ends_with("\nResampler: sinc"))
        << controller().settingsView()->stateLabel()->text();

    audioEngineState().resampler.store(TTResampler::nearest);
    EXPECT_EQ(nextRunOptions().resampler, platform::ResamplerMode::sinc);
}

// A chosen button is told by its title colour. No test step here touches the latency, so the
// standard button keeps the colour of a chosen one and serves as the measure for the two scratch
// buttons.
TEST_F(SettingsEndToEnd, TheVinylScratchTakesEffectAtOnceAndIsKept)
{
    startRun();
    TTSettingsView& settings = openSettings();
    EXPECT_EQ(settings.classicButton()->titleColor(), settings.standardButton()->titleColor()) << "shown as chosen";
    EXPECT_NE(settings.vinylButton()->titleColor(), settings.standardButton()->titleColor());
    tapButton(*settings.vinylButton());
    EXPECT_EQ(controller().scratchMode(), platform::ScratchMode::vinyl);
    EXPECT_EQ(settings.vinylButton()->titleColor(), settings.standardButton()->titleColor());
    EXPECT_NE(contents(settingsPath()).find("scratch=vinyl"), std::string::npos) << contents(settingsPath());
    EXPECT_EQ(nextRunOptions().scratch, platform::ScratchMode::vinyl);

    tapButton(*settings.classicButton());
    EXPECT_EQ(controller().scratchMode(), platform::ScratchMode::classic);
    EXPECT_NE(contents(settingsPath()).find("scratch=classic"), std::string::npos) << contents(settingsPath());
    EXPECT_EQ(nextRunOptions().scratch, platform::ScratchMode::classic);

    // Opened again, the screen shows what the deck does.
    controller().setScratchMode(platform::ScratchMode::vinyl);
    // The mode was changed on the controller and not through the buttons, so the screen has to be
    // closed and opened again to show that it takes its state from the deck.
    tapButton(*settings.doneButton());
    const TTSettingsView& again = openSettings();
    EXPECT_EQ(again.vinylButton()->titleColor(), again.standardButton()->titleColor());
    EXPECT_NE(again.classicButton()->titleColor(), again.standardButton()->titleColor());
}

TEST_F(SettingsEndToEnd, AnOutputPickedFromTheListIsUsedAndKept)
{
    // Done before the run starts, so the deck and its settings screen find an output already
    // chosen that is in no list. It also takes the place of the capture sink, so this test cannot
    // listen to the sound.
    platform::AudioOutput::useDeviceSink("Output That Was Unplugged");
    startRun();
    TTSettingsView& settings = openSettings();
    EXPECT_EQ(settings.outputList()->selectedRow(), -1) << "the chosen output is not listed";
    platform::TableView& list = *settings.outputList();
    deck->tap(onScreen(list, list.centerOfRow(0)));
    Deck::settle();
    EXPECT_EQ(platform::AudioOutput::deviceSinkName(), "");
    EXPECT_EQ(list.selectedRow(), 0);
    // Looks for the key alone; which output is in use is checked through deviceSinkName() above.
    EXPECT_NE(contents(settingsPath()).find("output="), std::string::npos) << contents(settingsPath());
}

TEST_F(SettingsEndToEnd, FullScreenIsSwitchedAndTheWindowOpensAsItWasLeft)
{
    startRun();
    QWidget& widget = *controller().outlets().window->nativeWidget();
    widget.resize(720, 480);
    TTSettingsView& settings = openSettings();
    // The window manager's own placing of a new window is not saved; what
    // the user does once it has settled is.
    Deck::settle(1.6);
    tapButton(*settings.fullScreenButton());
    EXPECT_TRUE(controller().outlets().window->isFullScreen());
    EXPECT_EQ(settings.fullScreenButton()->title(), "Full screen: on");
    // The file is written some time after the switch, so it is polled until the new value appears.
    ASSERT_TRUE(Deck::waitUntil([&] { return contents(settingsPath()).find("fullScreen=true") != std::string::npos; }))
        << contents(settingsPath());
    // Full screen must not overwrite the saved size, or there would be nothing to go back to when
    // it is left.
    EXPECT_NE(contents(settingsPath()).find("width=720"), std::string::npos) << "the size out of full screen";

    // Destroys the first window, so `widget` and `settings` must not be used from here on. The
    // checks below fetch the new window from the controller.
    startRun();
    EXPECT_TRUE(controller().outlets().window->isFullScreen());
    controller().outlets().window->setFullScreen(false);
    Deck::settle();
    // The second window was full screen from the start, so this size can only have come from the
    // file.
    EXPECT_EQ(controller().outlets().window->nativeWidget()->size(), QSize(720, 480));
}

// One settings file and the window it should lead to. A position of (0, 0) is Qt's null point and
// means that the exact place is not checked; `warnings` is the number of lines expected on
// standard error.
struct PlacementCase {
    const char* what;
    std::string file;
    QPoint position;
    QSize size;
    int warnings;
};

TEST_F(SettingsEndToEnd, TheWindowOpensWhereItWasLeftWhenThatCanBe)
{
    const QSize opening(960, 640);
    // Place and size are judged apart: with x=90000 the place is dropped but 720 by 480 is kept,
    // without a warning. The size stands or falls as a whole: with width=wide the valid height of
    // 480 is dropped too, and the window opens at 960 by 640.
    const PlacementCase cases[] = {
        { "as left", "[window]\nx=30\ny=40\nwidth=720\nheight=480\nfullScreen=false\n", QPoint(30, 40), QSize(720, 480), 0 },
        { "on a screen that has gone", "[window]\nx=90000\ny=40\nwidth=720\nheight=480\n", QPoint(0, 0), QSize(720, 480), 0 },
        { "a size that is no number", "[window]\nwidth=wide\nheight=480\n", QPoint(0, 0), opening, 1 },
    };
    for (const PlacementCase& placement : cases) {
        SCOPED_TRACE(placement.what);
        // The configuration folder starts out empty, and opening a file for writing does not
        // create the directories above it.
        std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path());
        // The unnamed stream is destroyed at the end of this statement, so the text is on disk
        // before startRun() reads it. Opening it also cuts off what the case before had left.
        std::ofstream(settingsPath()) << placement.file;
        ::testing::internal::CaptureStderr();
        startRun();
        // Ends the capture begun just before the run, so the lines counted are those printed while
        // the settings were read and the deck was built.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), placement.warnings) << err;
        const QWidget& widget = *controller().outlets().window->nativeWidget();
        EXPECT_EQ(widget.size(), placement.size);
        if (!placement.position.isNull()) {
            EXPECT_EQ(widget.pos(), placement.position);
        }
        EXPECT_LT(widget.pos().x(), 90000) << "the window is where a person can reach it";
        // Compares the whole text, so even rewriting the same values in another order, or
        // repairing a bad one, would count as a change.
        EXPECT_EQ(contents(settingsPath()), placement.file) << "opening is no change of the user's";
    }
}

TEST_F(SettingsEndToEnd, TheLastRecordIsSelectedInTheListNextTimeButNotLoaded)
{
    // A shipped record: each run's music folder is a new one.
    const std::string demo = "Solmira Demo - Breakbeat.wav";
    startRun();
    chooseRecord(demo);
    EXPECT_NE(contents(settingsPath()).find(demo), std::string::npos) << contents(settingsPath());

    // Begins the second run with the same settings file but without the player of the first.
    startRun();
    EXPECT_FALSE(controller().audioPlayer()) << "no record is loaded at start";
    tapTab(GyrelViewController::recordsTab);
    ASSERT_TRUE(Deck::waitUntil([&] { return controller().filePicker() != nullptr; }));
    TTFilePicker& picker = *controller().filePicker();
    // Needed before the comparison below: selectedRow() is -1 when nothing is selected, and a
    // missing record would give -1 as well, so the two would agree.
    EXPECT_GE(rowOf(picker, demo), 0);
    EXPECT_EQ(picker.view()->selectedRow(), rowOf(picker, demo));
    // Checked again with the list open, since showing the row as selected must not load the record
    // as a tap on it would.
    EXPECT_FALSE(controller().audioPlayer());
}

}
