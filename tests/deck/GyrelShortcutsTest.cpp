// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard as a person uses it, headless: synthetic key presses on the
// real window reach the deck's controls and do what touching them does,
// with the same locks; they answer an alert while it is up, and Ctrl+Q
// closes the window.

#include "controls/TTDeviationSlider.h"
#include "controls/TTRepeatButton.h"
#include "controls/TTScratchView.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelViewController.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Alert.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Label.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/Window.h"
#include "transfer/TTFileTransfer.h"
#include "tests/deck/DeckTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the button indexes in the order they were pressed; in these tests 0 is "No" and 1 is
// "Yes". The alert is given a bare pointer to it, so the tests declare the delegate before the
// alert, and it outlives the alert on the way out of the scope.
struct RecordingAlertDelegate : platform::AlertDelegate {
    void alertViewClickedButtonAtIndex(platform::Alert&, int buttonIndex) override { pressed.push_back(buttonIndex); }
    std::vector<int> pressed;
};

// GoogleTest builds a new fixture for each test, and the deck is a plain member, so no motor
// state, pitch or open tab carries over from one test to the next. Changes made within a test do
// carry over between the turns of its loops.
class Shortcuts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Has to be done for the suite and not in SetUp(): the deck is built with the fixture,
        // before SetUp() would run, and the sink must be chosen by then.
        platform::AudioOutput::useNullSink();
        // F1 opens the transfer screen, whose server must listen on a
        // loopback address of this test's own.
        TTFileTransfer::setTransferAddress("127.0.0.21");
    }
    static void TearDownTestSuite() { TTFileTransfer::setTransferAddress(""); }

    GyrelViewController& controller() { return deck.controller(); }
    TTSpeedHandler& speedHandler() { return deck.speedHandler(); }
    const GyrelViewController::Outlets& outlets() { return controller().outlets(); }
    TTDeviationSlider& slider() { return *outlets().deviationSlider; }
    QWidget* widget() { return deck.window().nativeWidget(); }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sends a press and a release, neither marked as a repeat, which is what sets this helper
        // apart from heldKey().
        QTest::keyClick(widget(), key, modifiers);
        Deck::settle(0);
    }
    // A press that a held key repeats.
    void heldKey(Qt::Key key)
    {
        // The last argument marks the press as an automatic repeat. No release follows, as the key
        // is still down.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(widget(), &press);
        Deck::settle(0);
    }
    // Returns a reference, so it cannot use ASSERT to stop. A missing tag is reported as a
    // failure, and the first item stands in so that the test can run on to its end.
    platform::TabBarItem& item(int tag)
    {
        if (platform::TabBarItem* item = outlets().tabBar->itemWithTag(tag))
            return *item;
        ADD_FAILURE() << "no tab item tagged " << tag;
        return *outlets().tabBar->items().front();
    }
    // Chooses a file that is no record, so the deck shows its "File error".
    void chooseUnreadableRecord()
    {
        const std::string path = deck.music().file("notes.wav").string();
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // in the file before the deck tries to open it. The name ends in .wav, so it is the
        // content that makes the record unreadable.
        std::ofstream(path) << "These are my notes, not a record.\n";
        controller().choseMP3File(path);
        Deck::settle(0);
    }
    platform::Point knobCenter() { return deck.landscapeCenterOf(*slider().knobView()); }
    // Presses and lifts the mouse at `point`, the press `milliseconds` after
    // the test's first input, as the window system stamps it.
    void clickAt(platform::Point point, quint64 milliseconds)
    {
        QPointF at = pixel(point);
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            // Qt reports the buttons held after the event, so the release carries none even though
            // the left button caused it.
            Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, at, widget()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            // The stamp replaces the real time, so a test can set clicks a second apart without
            // waiting. With 250 the press is stamped 250 ms after the base and the release 310.
            event.setTimestamp(firstInput + milliseconds + (type == QEvent::MouseButtonRelease ? 60 : 0));
            QApplication::sendEvent(widget(), &event);
        }
        Deck::settle(0);
    }
    // Undoes the turn to landscape, then maps the window point to a point on the widget, which is
    // what Qt's mouse events expect.
    QPointF pixel(platform::Point landscape)
    {
        platform::Point point = deck.window().widgetPointFromWindowPoint(Deck::portraitFromLandscape(landscape));
        return QPointF(point.x, point.y);
    }

    // The base to which each test adds its own offsets. These should grow in the course of a test,
    // as the stamps of real input do.
    static constexpr quint64 firstInput = 50'000'000;
    Deck deck { TTSpeedHandler::createWithoutMotionThread() };
};

TEST_F(Shortcuts, SpaceStartsAndStopsTheMotorAndLocksTheRecordList)
{
    key(Qt::Key_Space);
    EXPECT_TRUE(speedHandler().isSpinning());
    EXPECT_TRUE(outlets().startButton->isStarted());
    // The lock follows the motor: it is set by the start and, as the second half shows, taken off
    // by the stop.
    EXPECT_FALSE(item(GyrelViewController::recordsTab).isEnabled());

    key(Qt::Key_Space);
    EXPECT_FALSE(speedHandler().isSpinning());
    EXPECT_TRUE(item(GyrelViewController::recordsTab).isEnabled());
}

// The deck starts at 0.75, the speed of key 4, so 3 is pressed first; otherwise the check of 4
// would pass without the key doing anything.
TEST_F(Shortcuts, ThreeAndFourChooseTheSpeedAsTheButtonsDo)
{
    key(Qt::Key_3);
    EXPECT_FLOAT_EQ(speedHandler().selectedTurntableSpeed(), 0.55f);
    key(Qt::Key_4);
    EXPECT_FLOAT_EQ(speedHandler().selectedTurntableSpeed(), 0.75f);
    // The keypad's digits are the same keys.
    key(Qt::Key_3, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(speedHandler().selectedTurntableSpeed(), 0.55f);
}

TEST_F(Shortcuts, RSwitchesRepeatAndTellsTheDeck)
{
    key(Qt::Key_R);
    EXPECT_TRUE(outlets().repeatButton->repeats());
    EXPECT_TRUE(controller().audioRepeats());
    // Shift does not stop the key from working, unlike Ctrl, Alt and Meta, which leave it to the
    // desktop.
    key(Qt::Key_R, Qt::ShiftModifier);
    EXPECT_FALSE(outlets().repeatButton->repeats());
    EXPECT_FALSE(controller().audioRepeats());
}

TEST_F(Shortcuts, UpAndDownMoveThePitchByHalfAPercentAndStopAtTheEnds)
{
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    // Each press adds 0.005, half a percent, so two make 0.01, and the text shows the factor 1 +
    // 0.01 as 1.01.
    EXPECT_FLOAT_EQ(slider().value(), 0.01f);
    EXPECT_FLOAT_EQ(speedHandler().turntableDeviation(), 0.01f);
    // The escapes are a thin space on each side of a multiplication sign; ordinary spaces or the
    // letter x would not match.
    EXPECT_EQ(outlets().deviationText->text(), "45\u2009\u00d7\u20091.01");
    key(Qt::Key_Down);
    EXPECT_FLOAT_EQ(slider().value(), 0.005f);

    // A held key keeps moving it, up to +20 % and no further.
    for (int press = 0; press < 60; ++press)
        heldKey(Qt::Key_Up);
    // From 0.005 it takes 39 steps to reach 0.2, so the last 21 of the 60 presses push against the
    // end.
    EXPECT_FLOAT_EQ(slider().value(), 0.2f);
    EXPECT_EQ(outlets().deviationText->text(), "45\u2009\u00d7\u20091.20");
    for (int press = 0; press < 100; ++press)
        heldKey(Qt::Key_Down);
    // The whole way from 0.2 down to -0.2 is 80 steps, so 20 of the 100 presses are left over to
    // test the lower end.
    EXPECT_FLOAT_EQ(slider().value(), -0.2f);
}

TEST_F(Shortcuts, UpStopsAtTheEndFromAPositionTheFingerLeft)
{
    // The finger left the knob at +19.8 %; a step beyond the end stops there.
    slider().setValue(9.9f);
    key(Qt::Key_Up);
    // deviation() runs from -10 to 10 where value() runs from -0.2 to 0.2, so a step of 0.005 is
    // 0.25 on this scale. 9.9 + 0.25 would be 10.15 and is held at 10; refusing the step would
    // have left 9.9.
    EXPECT_FLOAT_EQ(slider().deviation(), 10.0f);
}

TEST_F(Shortcuts, ZeroAndADoubleClickOnTheKnobPutThePitchBack)
{
    slider().setValue(6);
    key(Qt::Key_0);
    EXPECT_FLOAT_EQ(slider().deviation(), 0);
    EXPECT_EQ(outlets().deviationText->text(), "45\u2009\u00d7\u20091.00");

    slider().setValue(-4);
    clickAt(knobCenter(), 0);
    EXPECT_FLOAT_EQ(slider().deviation(), -4) << "one click leaves the knob";
    // Comes 250 ms after the first press on the same spot, which is quick enough to count as a
    // double click.
    clickAt(knobCenter(), 250);
    EXPECT_FLOAT_EQ(slider().deviation(), 0);
    // The slider and the speed handler each hold the pitch, so both are checked: a knob put back
    // on the screen alone would leave the record at the wrong speed.
    EXPECT_FLOAT_EQ(speedHandler().turntableDeviation(), 0);
}

// Takes away one condition of a double click at a time: first the short interval, then the place,
// then the knob having stayed still between the clicks. The offsets leave wide gaps between the
// three parts so that they do not run into one another.
TEST_F(Shortcuts, SlowClicksAndDragsOnTheKnobAreNoDoubleClick)
{
    slider().setValue(-4);
    clickAt(knobCenter(), 0);
    clickAt(knobCenter(), 1000);
    EXPECT_FLOAT_EQ(slider().deviation(), -4) << "clicks a second apart";
    // Beside the knob, a second click is no double click on it.
    clickAt(knobCenter(), 3000);
    // Only 200 ms after the click before, so time alone would allow a double click; the 30 points
    // to the side are what rule it out.
    clickAt({ knobCenter().x + 30, knobCenter().y }, 3200);
    EXPECT_FLOAT_EQ(slider().deviation(), -4);

    // A drag that starts on the knob, then a quick click where it ended.
    platform::Point from = knobCenter();
    // Both ends are turned into pixels before the drag begins, because the knob moves with the
    // mouse and knobCenter() would give another point halfway through.
    QPointF start = pixel(from);
    QPointF end = pixel({ from.x, from.y - 40 });
    struct Step {
        QEvent::Type type;
        QPointF at;
        Qt::MouseButtons held;
    };
    const Step drag[] = { { QEvent::MouseButtonPress, start, Qt::LeftButton },
                          { QEvent::MouseMove, (start + end) / 2, Qt::LeftButton },
                          { QEvent::MouseMove, end, Qt::LeftButton },
                          { QEvent::MouseButtonRelease, end, Qt::NoButton } };
    quint64 time = firstInput + 6000;
    for (const Step& step : drag) {
        // A move is caused by no button, so Qt wants NoButton there, while the held buttons still
        // say that the left one is down.
        QMouseEvent event(step.type, step.at, widget()->mapToGlobal(step.at), step.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, step.held, Qt::NoModifier);
        // Stamps the four steps 6030, 6060, 6090 and 6120 ms after the base.
        event.setTimestamp(time += 30);
        QApplication::sendEvent(widget(), &event);
    }
    Deck::settle(0);
    float dragged = slider().deviation();
    // The exact value depends on the size of the slider, so it is enough that the drag moved the
    // knob; otherwise the last check would prove nothing.
    EXPECT_NE(dragged, -4);
    // The press comes 170 ms after the one that began the drag, well within double-click time, and
    // knobCenter() is asked again because the knob has moved. A reset here would show as 0 instead
    // of the dragged value.
    clickAt(knobCenter(), 6200);
    EXPECT_FLOAT_EQ(slider().deviation(), dragged);
}

TEST_F(Shortcuts, FunctionKeysOpenTheTabsInTheOrderTheyAreShown)
{
    struct Case {
        Qt::Key key;
        int tag;
    };
    // The deck tab is the one open at the start, so F4 does not come first: each press in this
    // order has to change the tab. F1 comes last so that the transfer screen is still open for the
    // check after the loop.
    const Case cases[] = {
        { Qt::Key_F2, GyrelViewController::effectsTab },
        { Qt::Key_F5, GyrelViewController::scratchTab },
        { Qt::Key_F3, GyrelViewController::recordsTab },
        { Qt::Key_F4, GyrelViewController::deckTab },
        { Qt::Key_F1, GyrelViewController::transferTab },
    };
    for (const Case& c : cases) {
        key(c.key);
        // The function keys have consecutive codes in Qt, so the message turns Key_F3 into "F3" by
        // counting from Key_F1.
        EXPECT_EQ(controller().activeTabBar(), c.tag) << "F" << (c.key - Qt::Key_F1 + 1);
        EXPECT_EQ(outlets().tabBar->selectedItem(), &item(c.tag));
    }
    EXPECT_NE(controller().fileTransfer(), nullptr);
}

// The lock works both ways: a running motor keeps the list from opening, and an open list keeps
// the motor from starting.
TEST_F(Shortcuts, TheRecordListStaysClosedWhileTheMotorRuns)
{
    key(Qt::Key_Space);
    key(Qt::Key_F3);
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    EXPECT_EQ(controller().filePicker(), nullptr);

    key(Qt::Key_Space);
    key(Qt::Key_F3);
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::recordsTab);
    ASSERT_NE(controller().filePicker(), nullptr);
    // The list covers the start button: the motor cannot start under it.
    key(Qt::Key_Space);
    EXPECT_FALSE(speedHandler().isSpinning());
}

TEST_F(Shortcuts, ControlsHiddenByAScreenDoNotAnswer)
{
    key(Qt::Key_F2);
    ASSERT_EQ(controller().activeTabBar(), GyrelViewController::effectsTab);
    key(Qt::Key_Space);
    key(Qt::Key_3);
    key(Qt::Key_R);
    key(Qt::Key_Up);
    EXPECT_FALSE(speedHandler().isSpinning());
    // 0.75 is the speed the deck starts with, so it shows that the 3 was ignored.
    EXPECT_FLOAT_EQ(speedHandler().selectedTurntableSpeed(), 0.75f);
    EXPECT_FALSE(controller().audioRepeats());
    EXPECT_FLOAT_EQ(slider().deviation(), 0);

    // The tab strip stays reachable.
    key(Qt::Key_F4);
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
    key(Qt::Key_Space);
    EXPECT_TRUE(speedHandler().isSpinning());
}

// Space, R and the function keys act on a fresh press only, unlike Up and Down, which go on moving
// the pitch while held. A repeated Space would otherwise switch the motor on and off for as long
// as the key was down.
TEST_F(Shortcuts, HeldKeysAndDesktopCombinationsDoNotAct)
{
    heldKey(Qt::Key_Space);
    heldKey(Qt::Key_R);
    heldKey(Qt::Key_F2);
    EXPECT_FALSE(speedHandler().isSpinning());
    EXPECT_FALSE(controller().audioRepeats());
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);

    key(Qt::Key_R, Qt::ControlModifier);
    key(Qt::Key_Space, Qt::AltModifier);
    key(Qt::Key_F3, Qt::MetaModifier);
    EXPECT_FALSE(controller().audioRepeats());
    EXPECT_FALSE(speedHandler().isSpinning());
    EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
}

}

namespace {

// On the scratch screen Space still works, though the effects screen blocks it. The pad keeps its
// own picture of the motor, so its state, its speed and its light are compared with the speed
// handler after each press.
TEST_F(Shortcuts, SpaceStartsAndStopsTheMotorFromTheScratchPadsOwnKey)
{
    key(Qt::Key_F5);
    TTScratchView* pad = controller().scratchView();
    ASSERT_NE(pad, nullptr);
    key(Qt::Key_Space);
    EXPECT_TRUE(speedHandler().isSpinning());
    EXPECT_TRUE(pad->spinning());
    EXPECT_FLOAT_EQ(pad->turnTableSpeed(), speedHandler().turntableSpeed());
    EXPECT_FALSE(pad->runningLight()->isHidden()) << "its key lights up";
    key(Qt::Key_Space);
    EXPECT_FALSE(speedHandler().isSpinning());
    EXPECT_FALSE(pad->spinning());
    EXPECT_TRUE(pad->runningLight()->isHidden());
}

TEST_F(Shortcuts, ReturnAndEscapeDismissTheFileErrorAndItHoldsEveryOtherKey)
{
    for (Qt::Key dismiss : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape }) {
        SCOPED_TRACE(dismiss);
        chooseUnreadableRecord();
        ASSERT_EQ(platform::Alert::visibleAlerts().size(), 1u);
        // Up, the alert takes the keyboard: nothing reaches the deck beneath.
        key(Qt::Key_Space);
        key(Qt::Key_F2);
        key(Qt::Key_R);
        EXPECT_FALSE(speedHandler().isSpinning());
        EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
        EXPECT_FALSE(controller().audioRepeats());
        // The Enter key of the keypad arrives from Qt with the keypad modifier, so it is sent that
        // way here; the alert must accept it with the modifier set.
        key(dismiss, dismiss == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(platform::Alert::visibleAlerts().empty());
        // Then the deck's keys answer again.
        key(Qt::Key_Space);
        EXPECT_TRUE(speedHandler().isSpinning());
        // Stops the motor again for the next turn of the loop, which uses the same deck: a running
        // motor would fail the check that Space did nothing.
        key(Qt::Key_Space);
    }
}

TEST_F(Shortcuts, ReturnAnswersYesAndEscapeNoToTheAlertInFront)
{
    struct Case {
        Qt::Key key;
        int pressed;
    };
    // The numbers are button indexes as the delegate receives them: "No" is passed first and is 0,
    // and the one further button, "Yes", is 1.
    const Case cases[] = { { Qt::Key_Return, 1 }, { Qt::Key_Escape, 0 } };
    for (const Case& c : cases) {
        RecordingAlertDelegate behind;
        RecordingAlertDelegate front;
        auto first = std::make_shared<platform::Alert>("Delete file?", "Do you want to delete\n'a.wav'?", &behind, "No",
                                                       std::vector<std::string> { "Yes" });
        auto second = std::make_shared<platform::Alert>("Upload file?", "Do you want to upload\n'b.wav'?", &front, "No",
                                                        std::vector<std::string> { "Yes" });
        first->show();
        // Shown last and so in front. The first key press must go to this alert, and the second,
        // once it is gone, to the one behind.
        second->show();
        key(c.key);
        EXPECT_EQ(front.pressed, std::vector<int> { c.pressed });
        EXPECT_TRUE(behind.pressed.empty()) << "only the alert in front answers";
        // The same key again now reaches the alert that was behind, which shows that answering the
        // front one gave the keyboard to the next and not to the deck.
        key(c.key);
        EXPECT_EQ(behind.pressed, std::vector<int> { c.pressed });
        EXPECT_TRUE(platform::Alert::visibleAlerts().empty());
    }
}

// A Return still held from answering one alert would otherwise say "Yes" to the next before it
// could be read. The repeat is ignored, and a fresh press then answers, so the alert was still
// listening.
TEST_F(Shortcuts, AHeldReturnDoesNotAnswerTheAlertThatFollows)
{
    RecordingAlertDelegate delegate;
    auto alert = std::make_shared<platform::Alert>("Upload file?", "Do you want to upload\n'b.wav'?", &delegate, "No",
                                                   std::vector<std::string> { "Yes" });
    alert->show();
    heldKey(Qt::Key_Return);
    EXPECT_TRUE(delegate.pressed.empty());
    EXPECT_TRUE(alert->isVisible());
    key(Qt::Key_Return);
    EXPECT_EQ(delegate.pressed, std::vector<int> { 1 });
}

TEST_F(Shortcuts, ControlQClosesTheWindowAsItsCloseButtonDoes)
{
    ASSERT_TRUE(widget()->isVisible());
    // Both refused presses come before the one that quits, because the window has to be open for
    // them to mean anything.
    key(Qt::Key_Q);
    key(Qt::Key_Q, Qt::AltModifier);
    EXPECT_TRUE(widget()->isVisible()) << "Q alone, or with Alt, is no quit";
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(widget()->isVisible());
}

// The one shortcut here that an alert does not hold back: Space, F2 and R are stopped by the same
// "File error". Shift is added to show that it makes no difference to Ctrl+Q.
TEST_F(Shortcuts, ControlQQuitsWhileAnAlertIsUp)
{
    chooseUnreadableRecord();
    ASSERT_EQ(platform::Alert::visibleAlerts().size(), 1u);
    key(Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(widget()->isVisible());
}

}
