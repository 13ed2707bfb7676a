// SPDX-License-Identifier: GPL-3.0-or-later
// A record uploaded and deleted through the upload page in a real browser
// (Debian's chromium, driven by playwright-core), while the deck, the
// program's own in its window, is answered through synthetic touches on
// its alerts as the person at the deck would.

#include "deck/GyrelViewController.h"
#include "library/TTFilePicker.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Alert.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/TableView.h"
#include "tests/deck/DeckTestSupport.h"
#include "tests/transfer/TransferTestSupport.h"
#include "transfer/TTFileTransfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::Point;

constexpr const char* browserAddress = "127.0.0.7";

struct BrowserRun {
    int status { -1 };
    std::string output;
};

// Runs a browser script with the files to upload to its end on a thread of
// its own.
std::future<BrowserRun> runBrowser(const std::string& script, const std::vector<std::string>& files)
{
    std::string command = std::string("cd '") + SOLMIRA_BROWSER_TEST_DIR + "' && '" + SOLMIRA_NODE + "' " + script
        + " http://" + browserAddress + ":8080/";
    for (const std::string& file : files)
        command += " '" + file + "'";
    command += " 2>&1";
    return std::async(std::launch::async, [command] {
        BrowserRun run;
        FILE* output = ::popen(command.c_str(), "r");
        if (!output)
            return run;
        char line[4096];
        while (std::fgets(line, sizeof line, output))
            run.output += line;
        run.status = ::pclose(output);
        return run;
    });
}

class BrowserUpload : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::AudioOutput::useNullSink(); }
    void TearDown() override { TTFileTransfer::setTransferAddress(""); }

    GyrelViewController& controller() { return deck.controller(); }

    void tapTab(int tag)
    {
        platform::TabBar& tabBar = *controller().outlets().tabBar;
        platform::TabBarItem* item = tabBar.itemWithTag(tag);
        ASSERT_TRUE(item) << "no tab item tagged " << tag;
        deck.tap(Deck::landscapeFromPortrait(tabBar.convertPointToView(tabBar.frameOfItem(*item).center(), nullptr)));
    }

    // Presses `button` of the alert where a person sees it.
    void touch(platform::Alert& alert, int button)
    {
        platform::Rect frame = alert.frameOfButton(button);
        Point centre { frame.x() + frame.width() / 2, frame.y() + frame.height() / 2 };
        deck.tap(Deck::landscapeFromPortrait(alert.convertPointToView(centre, nullptr)));
    }

    platform::Alert* shownAlert(const std::string& title)
    {
        for (platform::Alert* alert : platform::Alert::visibleAlerts()) {
            if (alert->title() == title)
                return alert;
        }
        return nullptr;
    }

    // Lets the deck run until the browser is done, answering each upload
    // question with `uploadAnswer` and each delete with Yes, and noting what
    // the record list shows meanwhile.
    BrowserRun serve(std::future<BrowserRun>& browser, const std::string& recordName, int uploadAnswer = transfer_test::yes)
    {
        auto deadline = std::chrono::steady_clock::now() + 240s;
        while (browser.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < deadline) {
            Deck::settle(0.02);
            if (platform::Alert* question = shownAlert("Upload file?")) {
                EXPECT_EQ(question->message(), "Do you want to upload\n'" + recordName + "'?");
                touch(*question, uploadAnswer);
                EXPECT_FALSE(question->isVisible()) << "the touch reached the alert's Yes";
                ++uploadsAnswered;
            }
            if (platform::Alert* question = shownAlert("Delete file?")) {
                // The upload is in the record list before it is deleted.
                TTFilePicker list({ 0, 50, 320, 430 }, nullptr);
                for (int row = 0; row < list.tableViewNumberOfRowsInSection(*list.view(), 0); ++row)
                    listedBeforeDelete.push_back(list.tableViewCellForRowAtIndexPath(*list.view(), { 0, row })->text());
                touch(*question, transfer_test::yes);
                ++deletesAnswered;
            }
        }
        if (browser.wait_for(0s) != std::future_status::ready)
            return { -1, "the browser did not finish" };
        return browser.get();
    }

    Deck deck { TTSpeedHandler::create() };
    int uploadsAnswered { 0 };
    int deletesAnswered { 0 };
    std::vector<std::string> listedBeforeDelete;
};

TEST_F(BrowserUpload, ARecordGoesUpThroughThePageAndAwayThroughItsLink)
{
    const std::string recordName = "Browser Take.wav";
    fixtures::TemporaryDirectory laptop;
    std::string recordPath = laptop.file(recordName).string();
    const std::string record = transfer_test::waveRecord(9, 44100);
    ASSERT_TRUE(transfer_test::writeFile(recordPath, record));

    TTFileTransfer::setTransferAddress(browserAddress);
    tapTab(GyrelViewController::transferTab);
    ASSERT_TRUE(controller().fileTransfer());
    ASSERT_TRUE(controller().fileTransfer()->isServing());

    std::future<BrowserRun> browser = runBrowser("upload-through-page.mjs", { recordPath });
    BrowserRun run = serve(browser, recordName);

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("PAGE\nUPLOADED\nDELETED\n"), std::string::npos) << run.output;
    EXPECT_EQ(uploadsAnswered, 1);
    EXPECT_EQ(deletesAnswered, 1);
    EXPECT_NE(std::find(listedBeforeDelete.begin(), listedBeforeDelete.end(), recordName), listedBeforeDelete.end());
    EXPECT_FALSE(std::filesystem::exists(deck.music().file(recordName)));

    tapTab(GyrelViewController::deckTab);
    EXPECT_FALSE(controller().fileTransfer());
}

TEST_F(BrowserUpload, ADeclinedOrTooLargeUploadGetsThePageBackAfterOneQuestion)
{
    // 4 MiB is far more than the browser has sent when the question comes,
    // and 60 MiB more than the server takes at all.
    fixtures::TemporaryDirectory laptop;
    const std::string declined = laptop.file("Declined Take.wav").string();
    const std::string tooLarge = laptop.file("Too Large.wav").string();
    ASSERT_TRUE(transfer_test::writeFile(declined, std::string(4 * 1024 * 1024, 'd')));
    ASSERT_TRUE(transfer_test::writeFile(tooLarge, std::string(60 * 1024 * 1024, 'l')));

    TTFileTransfer::setTransferAddress(browserAddress);
    tapTab(GyrelViewController::transferTab);
    ASSERT_TRUE(controller().fileTransfer());
    std::future<BrowserRun> browser = runBrowser("decline-through-page.mjs", { declined, tooLarge });
    BrowserRun run = serve(browser, "Declined Take.wav", transfer_test::no);

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("PAGE BACK Declined Take.wav 1\nPAGE BACK Too Large.wav 1\n"), std::string::npos)
        << "each upload sent once and answered with the page: " << run.output;
    EXPECT_EQ(uploadsAnswered, 1) << "one question for the declined upload, none for the one too large";
    EXPECT_TRUE(std::filesystem::is_empty(deck.music().path()));
    tapTab(GyrelViewController::deckTab);
}

}
