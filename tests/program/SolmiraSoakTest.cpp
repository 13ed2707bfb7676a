// SPDX-License-Identifier: GPL-3.0-or-later
// A bounded soak of the whole deck as the program builds it, headless, with
// its own motion thread and a capture sink in place of the sound card:
// round after round every tab is opened and closed, records are chosen from
// the list one after another, the motor is started and stopped, the record
// and the scratch pad are scratched, and damaged records are offered. At the
// end the process has as many open files and threads as before and its
// memory has not crept up; nothing crashed or hung.

#include "audio/TTAudioPlayer.h"
#include "controls/TTScratchView.h"
#include "deck/GyrelViewController.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Alert.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/TableView.h"
#include "platform/screen/Window.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/deck/DeckTestSupport.h"
#include "tests/support/ProcessCounters.h"
#include "tests/support/Wait.h"
#include "tests/transfer/TransferTestSupport.h"
#include "transfer/TTFileTransfer.h"

#include <QTest>
#include <QWidget>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using platform::Point;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers keep freed memory back and slow every round.
constexpr bool sanitized = true;
constexpr int rounds = 2;
#else
constexpr bool sanitized = false;
constexpr int rounds = 6;
#endif
constexpr double deadlineSeconds = 60;
// What resident memory may grow by over the rounds after the first: the
// allocator's and Qt's caches settle, a leak of a player or a screen per
// round does not.
constexpr double memoryGrowthMiB = 12;
constexpr int sampleRate = 44100;

size_t openFiles() { return testsupport::openDescriptorCount(); }
size_t threads() { return testsupport::threadCount(); }

// A count once it has held still for a second, the main loop running: a
// record's loading thread, a browser's connection or the upload server's
// thread may still be ending when a round is over, slower on a busy machine
// or under a sanitizer.
size_t settled(const std::function<size_t()>& count)
{
    size_t last = count();
    int still = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    while (still < 10 && std::chrono::steady_clock::now() < deadline) {
        Deck::settle(0.1);
        size_t now = count();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

double residentMiB()
{
    return testsupport::statusKibibytes("VmRSS") / 1024;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string little32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int index = 0; index < 4; ++index)
        bytes[index] = static_cast<char>((value >> (8 * index)) & 0xff);
    return bytes;
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<int16_t> music = fixtures::sineSamples(sampleRate * 3, 2, sampleRate);
        ASSERT_TRUE(fixtures::writeSoundFile(deck.music().file("Soak A.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, sampleRate, 2, music));
        ASSERT_TRUE(fixtures::writeSoundFile(deck.music().file("Soak B.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, sampleRate, 2, music));
        ASSERT_TRUE(fixtures::writeOggVorbis(deck.music().file("Soak C.ogg"), sampleRate, 2, music));
        writeDamagedRecords();
    }

    // Damaged records: some cannot be read at all, others hold less than
    // their header says, which the reader may play as far as it goes.
    void writeDamagedRecords()
    {
        const std::string wave = fileBytes(deck.music().file("Soak A.wav"));
        const std::string aiff = fileBytes(deck.music().file("Soak B.aiff"));
        const std::string ogg = fileBytes(deck.music().file("Soak C.ogg"));
        writeBytes(deck.music().file("Bad truncated.wav"), wave.substr(0, 30));
        writeBytes(deck.music().file("Bad truncated.ogg"), ogg.substr(0, ogg.size() / 3));
        writeBytes(deck.music().file("Bad empty.wav"), "");
        writeBytes(deck.music().file("Bad empty.ogg"), "");
        writeBytes(deck.music().file("Bad header.wav"), "RIFX" + wave.substr(4, 400));
        writeBytes(deck.music().file("Bad header.aif"), "FORM\x7f\xff\xff\xffNOPE" + std::string(200, '\x55'));
        writeBytes(deck.music().file("Bad text.ogg"), "this is not a record\n");
        // A WAVE header that declares about 4 GiB of samples in a file of a
        // few hundred bytes.
        std::string huge = wave.substr(0, 44);
        std::memcpy(huge.data() + 4, little32(0xFFFFFFF0u).data(), 4);
        std::memcpy(huge.data() + 40, little32(0xFFFFFFC0u).data(), 4);
        writeBytes(deck.music().file("Bad huge.wav"), huge + std::string(256, '\x10'));
        // An AIFF whose sound chunk claims 2^31 frames.
        std::string hugeAiff = aiff.substr(0, 512);
        size_t common = hugeAiff.find("COMM");
        if (common != std::string::npos) {
            const char frames[] = { '\x7f', '\xff', '\xff', '\xff' };
            std::memcpy(hugeAiff.data() + common + 10, frames, 4);
        }
        writeBytes(deck.music().file("Bad huge.aiff"), hugeAiff);
    }

    const std::vector<std::string> goodRecords { "Soak A.wav", "Soak B.aiff", "Soak C.ogg",
                                                 "Solmira Demo - Breakbeat.wav", "Solmira Demo - Acid Loop.ogg" };
    const std::vector<std::string> unreadableRecords { "Bad truncated.wav", "Bad empty.wav", "Bad empty.ogg",
                                                       "Bad header.wav", "Bad header.aif", "Bad text.ogg" };
    const std::vector<std::string> shortRecords { "Bad truncated.ogg", "Bad huge.wav", "Bad huge.aiff" };

    GyrelViewController& controller() { return deck.controller(); }
    QWidget* widget() { return deck.window().nativeWidget(); }
    void key(Qt::Key key)
    {
        QTest::keyClick(widget(), key);
        Deck::settle(0.01);
    }
    platform::TabBarItem& item(int tag)
    {
        if (platform::TabBarItem* item = controller().outlets().tabBar->itemWithTag(tag))
            return *item;
        ADD_FAILURE() << "no tab item tagged " << tag;
        return *controller().outlets().tabBar->items().front();
    }
    // A finger on the tab strip, as a person picks a tab.
    void tapTab(int tag)
    {
        const platform::TabBar& bar = *controller().outlets().tabBar;
        Point inBar = bar.frameOfItem(item(tag)).center();
        deck.tap(Deck::landscapeFromPortrait(bar.convertPointToView(inBar, nullptr)));
        Deck::settle(0.01);
    }

    // Opens the record list and picks `name` from it, as a tap on its row
    // does; true when the list answered.
    bool chooseFromList(const std::string& name)
    {
        key(Qt::Key_F3);
        TTFilePicker* list = controller().filePicker();
        if (!list)
            return false;
        platform::TableView& table = *list->view();
        int rows = list->tableViewNumberOfRowsInSection(table, 0);
        for (int row = 0; row < rows; ++row) {
            if (list->tableViewCellForRowAtIndexPath(table, { 0, row })->text() == name) {
                list->tableViewDidSelectRowAtIndexPath(table, { 0, row });
                Deck::settle(0.01);
                return controller().activeTabBar() == GyrelViewController::deckTab;
            }
        }
        ADD_FAILURE() << name << " is not in the record list";
        return false;
    }

    void scratchTheRecord()
    {
        Point centre = Deck::landscapeFromPortrait(controller().circleMiddle());
        std::vector<Point> path;
        for (int step = 0; step <= 24; ++step) {
            double angle = step * 0.35;
            path.push_back({ static_cast<float>(centre.x + 90 * std::cos(angle)), static_cast<float>(centre.y + 90 * std::sin(angle)) });
        }
        deck.press(path.front());
        for (const Point& point : path) {
            deck.moveTo(point);
            Deck::settle(0.005);
        }
        // Held still long enough to stop the record, then back the other way.
        Deck::settle(0.3);
        for (auto point = path.rbegin(); point != path.rend(); ++point)
            deck.moveTo(*point);
        deck.release(path.front());
        Deck::settle(0.01);
    }

    // The deck's question answered with Yes, the browser's answer awaited
    // with the main loop running.
    std::string answerYes(std::future<std::string>& reply, const std::string& question)
    {
        EXPECT_TRUE(Deck::waitUntil([&] {
            std::vector<platform::Alert*> alerts = platform::Alert::visibleAlerts();
            return !alerts.empty() && alerts.back()->title() == question;
        }, deadlineSeconds)) << question;
        std::vector<platform::Alert*> alerts = platform::Alert::visibleAlerts();
        if (!alerts.empty())
            alerts.back()->pressButton(transferYes);
        EXPECT_TRUE(Deck::waitUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, deadlineSeconds));
        return reply.valid() ? reply.get() : std::string();
    }

    void uploadAndDeleteARecord(int round)
    {
        const std::string name = "Uploaded " + std::to_string(round) + ".wav";
        auto upload = transfer_test::sendRequest(transferAddress,
                                                 transfer_test::uploadRequest(name, transfer_test::waveRecord(round + 1)));
        const std::string link = "/delete/Uploaded%20" + std::to_string(round) + ".wav";
        EXPECT_NE(answerYes(upload, "Upload file?").find(link), std::string::npos) << "the page lists the new record";
        EXPECT_TRUE(std::filesystem::exists(deck.music().file(name)));
        auto removal = transfer_test::sendRequest(transferAddress, "GET " + link + " HTTP/1.1\r\n\r\n");
        answerYes(removal, "Delete file?");
        EXPECT_FALSE(std::filesystem::exists(deck.music().file(name)));
    }

    void scratchThePad()
    {
        key(Qt::Key_F5);
        ASSERT_NE(controller().scratchView(), nullptr);
        for (int stroke = 0; stroke < 3; ++stroke) {
            deck.press({ 240, 60 });
            for (int step = 1; step <= 10; ++step)
                deck.moveTo({ 240.0f + step * 8, 60.0f + step * 15 });
            deck.release({ 320, 210 });
            Deck::settle(0.02);
        }
        tapTab(GyrelViewController::deckTab);
    }

    void oneRound(int round)
    {
        // Every tab, by finger and by key, and back to the deck each time.
        for (int tag : { GyrelViewController::transferTab, GyrelViewController::effectsTab,
                         GyrelViewController::recordsTab, GyrelViewController::scratchTab }) {
            if (round % 2 == 0)
                tapTab(tag);
            else
                key(static_cast<Qt::Key>(Qt::Key_F1 + tag - 1));
            EXPECT_EQ(controller().activeTabBar(), tag);
            if (tag == GyrelViewController::transferTab) {
                // The transfer screen covers the tab strip; its own Stop
                // ends it, after a browser has sent a record and taken it away.
                uploadAndDeleteARecord(round);
                ASSERT_NE(controller().fileTransfer(), nullptr);
                controller().fileTransfer()->stopTransferring();
            } else {
                tapTab(GyrelViewController::deckTab);
            }
            Deck::settle(0.01);
            EXPECT_EQ(controller().activeTabBar(), GyrelViewController::deckTab);
        }

        // Records in a row, each played for a moment and scratched.
        for (const std::string& name : goodRecords) {
            ASSERT_TRUE(chooseFromList(name)) << name;
            EXPECT_NE(controller().audioPlayer(), nullptr) << name;
            key(Qt::Key_Space);
            key(round % 2 ? Qt::Key_3 : Qt::Key_4);
            key(Qt::Key_Up);
            Deck::settle(0.1);
            if (name == goodRecords[round % goodRecords.size()])
                scratchTheRecord();
            key(Qt::Key_Space);
            key(Qt::Key_0);
        }
        scratchThePad();

        // The damaged ones neither crash nor hang the deck: the unreadable
        // are refused with an alert and leave the record that was there, the
        // short ones play what they hold.
        for (const std::string& name : unreadableRecords) {
            std::shared_ptr<TTAudioPlayer> playing = controller().audioPlayer();
            ASSERT_TRUE(chooseFromList(name)) << name;
            EXPECT_EQ(controller().audioPlayer(), playing) << name << " replaced the record";
            std::vector<platform::Alert*> alerts = platform::Alert::visibleAlerts();
            ASSERT_EQ(alerts.size(), 1u) << name;
            alerts[0]->pressButton(0);
        }
        for (const std::string& name : shortRecords) {
            ASSERT_TRUE(chooseFromList(name)) << name;
            key(Qt::Key_Space);
            Deck::settle(0.2);
            key(Qt::Key_Space);
        }
        ASSERT_TRUE(chooseFromList(goodRecords[round % goodRecords.size()]));
        EXPECT_NE(controller().audioPlayer(), nullptr);
        capture->clearRecorded();
    }

    // A loopback address of this test's own, so that the upload server can
    // run beside the other tests' servers.
    static constexpr const char* transferAddress = "127.0.0.22";
    static constexpr int transferYes = 1;
    static void SetUpTestSuite() { TTFileTransfer::setTransferAddress(transferAddress); }
    static void TearDownTestSuite() { TTFileTransfer::setTransferAddress(""); }

    std::shared_ptr<platform::AudioCapture> capture { platform::useCaptureSink({ .sampleRate = 0, .realTimeClock = true }) };
    Deck deck { TTSpeedHandler::create() };
};

TEST_F(Soak, RoundsOfEverythingLeaveNoFilesThreadsOrMemoryBehind)
{
    // The first round settles what the program keeps for its whole run: the
    // sound output, Qt's caches, the pictures.
    oneRound(0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Deck::waitUntil([&] { return !controller().filePicker(); }, deadlineSeconds));
    const size_t filesBefore = settled(openFiles);
    const size_t threadsBefore = settled(threads);
    const double memoryBefore = residentMiB();

    for (int round = 1; round <= rounds && !HasFatalFailure(); ++round)
        oneRound(round);
    ASSERT_FALSE(HasFatalFailure());
    // The last round ends as the first did, with one record on the deck.
    // A leak shows as more; what the first round had started and was still
    // ending when it was counted may be gone by now.
    EXPECT_TRUE(Deck::waitUntil([&] { return openFiles() <= filesBefore; }, deadlineSeconds)) << openFiles() << " open files, " << filesBefore << " before";
    EXPECT_TRUE(Deck::waitUntil([&] { return threads() <= threadsBefore; }, deadlineSeconds)) << threads() << " threads, " << threadsBefore << " before";
    if (!sanitized) {
        EXPECT_LT(residentMiB() - memoryBefore, memoryGrowthMiB) << memoryBefore << " MiB before, " << residentMiB() << " after";
    }
}

// A named pipe called like a record. Nobody writes to it, so opening it to
// read waits for a writer: the deck must refuse it rather than wait. Should
// the choice still be waiting after the bound, a writer is let in, which
// ends the wait, and the test fails instead of hanging.
TEST_F(Soak, ANamedPipeCalledLikeARecordIsRefusedWithoutWaiting)
{
    for (const char* name : { "Pipe.wav", "Pipe.aiff", "Pipe.ogg" }) {
        SCOPED_TRACE(name);
        const std::filesystem::path pipe = deck.music().file(name);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::atomic<bool> chosen { false };
        std::atomic<bool> unblocked { false };
        std::thread watchdog([&] {
            if (testsupport::waitUntil([&] { return chosen.load(); }, std::chrono::seconds(10), testsupport::sleeping(std::chrono::milliseconds(20))))
                return;
            unblocked = true;
            int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        });
        controller().choseMP3File(pipe.string());
        chosen = true;
        watchdog.join();
        EXPECT_FALSE(unblocked.load()) << "choosing the pipe waited until a writer came";
        EXPECT_EQ(controller().audioPlayer(), nullptr);
        std::vector<platform::Alert*> alerts = platform::Alert::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << "the refusal is shown";
        alerts[0]->pressButton(0);
        Deck::settle(0.05);
    }
    // The deck still plays.
    ASSERT_TRUE(chooseFromList("Soak A.wav"));
    EXPECT_NE(controller().audioPlayer(), nullptr);
}

}
