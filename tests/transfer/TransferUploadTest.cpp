// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/transfer/TransferTestSupport.h"

#include "library/TTFilePicker.h"
#include "platform/screen/ActivityIndicator.h"
#include "platform/screen/Alert.h"
#include "platform/screen/ProgressBar.h"
#include "transfer/UploadPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using namespace transfer_test;

class Upload : public TransferFixture {
protected:
    Upload()
        : TransferFixture("127.0.0.3")
    {
    }

    std::string page() { return upload_page::page(TTFilePicker::fileList()); }
    bool listed(const std::string& name)
    {
        auto names = TTFilePicker::fileList();
        return names && std::find(names->begin(), names->end(), name) != names->end();
    }
    // Uploads `content` as `name`, answering the question with `button`.
    std::string upload(const std::string& name, const std::string& content, int button,
                       const std::string& extraPartHeaders = "Content-Type: audio/wav\r\n")
    {
        auto reply = sendRequest(address(), uploadRequest(name, content, extraPartHeaders));
        this->answer("Upload file?", button);
        return receive(reply);
    }
};

TEST_F(Upload, AConfirmedRecordIsStoredExactlyAndListed)
{
    const std::string record = waveRecord();
    auto reply = sendRequest(address(), uploadRequest("loop.wav", record));
    platform::Alert* question = waitForAlert("Upload file?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), "Do you want to upload\n'loop.wav'?");
    EXPECT_EQ(question->buttonTitles(), (std::vector<std::string> { "No", "Yes" }));
    EXPECT_EQ(transfer().progressView()->alpha(), 1) << "the progress bar shows while the upload runs";
    EXPECT_EQ(transfer().activity()->alpha(), 0);
    question->pressButton(yes);
    std::string response = receive(reply);

    EXPECT_EQ(readFile(musicFile("loop.wav")), record);
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loop.wav" })) << "no hidden file is left";
    EXPECT_EQ(response, page());
    EXPECT_NE(response.find("/delete/loop.wav"), std::string::npos);
    EXPECT_TRUE(listed("loop.wav"));
    EXPECT_EQ(transfer().progressView()->progress(), 1);
    EXPECT_EQ(transfer().progressView()->alpha(), 0);
    EXPECT_EQ(transfer().activity()->alpha(), 1);
}

TEST_F(Upload, ARecordDeclinedIsNotStored)
{
    std::string response = upload("loop.wav", waveRecord(), no);
    EXPECT_EQ(response, page());
    EXPECT_TRUE(musicNames().empty());
    EXPECT_EQ(transfer().progressView()->progress(), 1) << "a declined upload ends full and hidden";
    EXPECT_EQ(transfer().progressView()->alpha(), 0);
}

TEST_F(Upload, TheLargestLengthIsAskedAboutAndOneByteMoreIsRefusedUnasked)
{
    auto reply = sendRequest(address(), uploadHead("big.wav", 52428800));
    this->answer("Upload file?", no);
    EXPECT_EQ(receive(reply), page());

    auto refused = sendRequest(address(), uploadHead("big.wav", 52428801));
    EXPECT_EQ(receive(refused), page());
    EXPECT_TRUE(platform::Alert::visibleAlerts().empty()) << "no question for a body above the limit";
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Upload, SubmittingTheFormWithoutAFileAsksNothing)
{
    auto reply = sendRequest(address(), uploadRequest("", "", "Content-Type: application/octet-stream\r\n"));
    EXPECT_EQ(receive(reply), page());
    EXPECT_TRUE(platform::Alert::visibleAlerts().empty());
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Upload, ANameWithDirectoriesIsAskedAsSentAndStoredUnderItsLastPart)
{
    const std::string record = waveRecord();
    auto reply = sendRequest(address(), uploadRequest("music/../crates/loop.wav", record));
    platform::Alert* question = waitForAlert("Upload file?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), "Do you want to upload\n'music/../crates/loop.wav'?");
    question->pressButton(yes);
    receive(reply);
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loop.wav" }));
    EXPECT_EQ(readFile(musicFile("loop.wav")), record);
}

TEST_F(Upload, ANameBeginningWithTwoDotsIsRefusedAfterYesAndOneDotIsStored)
{
    upload("..loop.wav", waveRecord(), yes);
    EXPECT_TRUE(musicNames().empty());

    const std::string record = waveRecord(2);
    upload(".loop.wav", record, yes);
    EXPECT_EQ(musicNames(), (std::vector<std::string> { ".loop.wav" }));
    EXPECT_EQ(readFile(musicFile(".loop.wav")), record);
}

TEST_F(Upload, ARecordOfTheSameNameIsReplacedWhole)
{
    ASSERT_TRUE(writeFile(musicFile("loop.wav"), waveRecord(1, 40000)));
    const std::string shorter = waveRecord(7, 1000);
    upload("loop.wav", shorter, yes);
    EXPECT_EQ(readFile(musicFile("loop.wav")), shorter);
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loop.wav" }));
}

TEST_F(Upload, AFileTheReaderRefusesIsRemovedWithAnErrorAndTheOldRecordStays)
{
    const std::string old = waveRecord(3);
    ASSERT_TRUE(writeFile(musicFile("notes.wav"), old));
    auto reply = sendRequest(address(), uploadRequest("notes.wav", "These are my notes, not a record.\n"));
    this->answer("Upload file?", yes);
    platform::Alert* error = waitForAlert("File error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Solmira can't read this file: Audio format not recognised");
    EXPECT_EQ(error->buttonTitles(), (std::vector<std::string> { "Ok" }));
    EXPECT_TRUE(pumpUntil([&] { return musicNames() == std::vector<std::string> { "notes.wav" }; }))
        << "the refused file goes while the alert is up";
    EXPECT_EQ(reply.wait_for(0s), std::future_status::timeout) << "the page waits for the alert";
    error->pressButton(0);
    EXPECT_EQ(receive(reply), page());
    EXPECT_EQ(readFile(musicFile("notes.wav")), old);
}

TEST_F(Upload, PartsWithOneOrThreeHeaderLinesAreStoredExactly)
{
    const std::string record = waveRecord(4);
    upload("one.wav", record, yes, "");
    EXPECT_EQ(readFile(musicFile("one.wav")), record);
    upload("three.wav", record, yes, "Content-Type: audio/wav\r\nContent-Transfer-Encoding: binary\r\n");
    EXPECT_EQ(readFile(musicFile("three.wav")), record);
}

TEST_F(Upload, AConnectionDroppedInTheDataLeavesNothingBehind)
{
    const std::string old = waveRecord(5);
    ASSERT_TRUE(writeFile(musicFile("loop.wav"), old));
    std::string request = uploadRequest("loop.wav", waveRecord(6, 200000));
    auto client = std::async(std::launch::async, [&] {
        Client browser(address());
        browser.send(request.substr(0, request.size() / 2));
        std::this_thread::sleep_for(300ms);
        browser.abort();
    });
    answer("Upload file?", yes);
    client.get();
    // The server ends the upload and goes back to listening.
    auto next = sendRequest(address(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(receive(next), page());
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loop.wav" }));
    EXPECT_EQ(readFile(musicFile("loop.wav")), old);
}

TEST_F(Upload, StopDuringTheQuestionAnswersNoAndLeavesTheAlertUp)
{
    auto reply = sendRequest(address(), uploadRequest("loop.wav", waveRecord()));
    platform::Alert* question = waitForAlert("Upload file?");
    ASSERT_TRUE(question);
    std::weak_ptr<TTFileTransfer> screen = transferHandle();
    stop();
    EXPECT_EQ(receive(reply), page()) << "the question ends as No";
    EXPECT_TRUE(musicNames().empty());
    EXPECT_TRUE(question->isVisible()) << "the alert stays until dismissed";
    EXPECT_FALSE(screen.expired()) << "the alert holds the screen";
    question->pressButton(yes);
    EXPECT_TRUE(pumpUntil([&] { return screen.expired(); }));
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Upload, StopDuringAReadEndsTheThread)
{
    Client browser(address());
    ASSERT_TRUE(browser.send("POST /upload HTTP/1.1\r\nContent-Len"));
    pumpUntil([&] { return transfer().progressView()->alpha() == 1; });
    stop();
    EXPECT_EQ(browser.readAll(5s), page()) << "a stopped upload still ends with the page";
}

TEST_F(Upload, StopDuringTheDataEndsTheThreadAndKeepsNothing)
{
    std::string request = uploadRequest("loop.wav", waveRecord(6, 200000));
    Client browser(address());
    ASSERT_TRUE(browser.send(request.substr(0, request.size() / 2)));
    answer("Upload file?", yes);
    pumpUntil([&] { return transfer().progressView()->progress() > 0; });
    stop();
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Upload, ASilentClientIsEndedAfterTheIdleTimeout)
{
    stop();
    TTFileTransfer::setIdleTimeout(300ms);
    ASSERT_TRUE(open());
    Client silent(address());
    ASSERT_TRUE(silent.send("POST /upload HTTP/1.1\r\n"));
    bool reset = false;
    std::string text = silent.readAll(30s, &reset);
    EXPECT_EQ(text, page()) << "an upload cut off in its headers is answered with the page";
    auto next = sendRequest(address(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(receive(next), page());
}

class Delete : public Upload {
};

TEST_F(Delete, AnEscapedNameIsAskedAboutDecodedAndRemovedOnYes)
{
    ASSERT_TRUE(writeFile(musicFile("My Song.wav"), waveRecord()));
    auto reply = sendRequest(address(), "GET /delete/My%20Song.wav HTTP/1.1\r\n\r\n");
    platform::Alert* question = waitForAlert("Delete file?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), "Do you want to delete\n'My Song.wav'?");
    EXPECT_EQ(question->buttonTitles(), (std::vector<std::string> { "No", "Yes" }));
    question->pressButton(yes);
    std::string response = receive(reply);
    EXPECT_EQ(response, page());
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Delete, NoKeepsTheRecordAndAReloadAsksAgain)
{
    ASSERT_TRUE(writeFile(musicFile("loop.wav"), waveRecord()));
    for (int ask = 0; ask < 2; ++ask) {
        auto reply = sendRequest(address(), "GET /delete/loop.wav HTTP/1.1\r\n\r\n");
        this->answer("Delete file?", no);
        EXPECT_EQ(receive(reply), page());
        EXPECT_EQ(musicNames(), (std::vector<std::string> { "loop.wav" }));
    }
}

TEST_F(Delete, EncodedDirectoryPartsOnlyEverReachTheMusicDirectory)
{
    // x.wav beside the music directory and above it must survive.
    std::filesystem::path outside = music().path().parent_path() / "x.wav";
    bool madeOutside = !std::filesystem::exists(outside) && writeFile(outside.string(), "keep");
    ASSERT_TRUE(writeFile(musicFile("x.wav"), waveRecord()));
    auto reply = sendRequest(address(), "GET /delete/..%2F..%2Fx.wav HTTP/1.1\r\n\r\n");
    platform::Alert* question = waitForAlert("Delete file?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), "Do you want to delete\n'x.wav'?");
    question->pressButton(yes);
    receive(reply);
    EXPECT_TRUE(musicNames().empty());
    if (madeOutside) {
        EXPECT_EQ(readFile(outside.string()), "keep");
        std::filesystem::remove(outside);
    }

    auto parent = sendRequest(address(), "GET /delete/.. HTTP/1.1\r\n\r\n");
    answer("Delete file?", yes);
    receive(parent);
    EXPECT_TRUE(std::filesystem::exists(music().path()));
}

TEST_F(Delete, AShippedRecordIsNeverTouched)
{
    const std::string shipped = "Solmira Demo - Breakbeat.wav";
    ASSERT_TRUE(listed(shipped));
    auto reply = sendRequest(address(), "GET /delete/" + upload_page::urlEscape(shipped) + " HTTP/1.1\r\n\r\n");
    this->answer("Delete file?", yes);
    std::string response = receive(reply);
    EXPECT_TRUE(listed(shipped));
    EXPECT_NE(response.find("<td>Solmira Demo - Breakbeat</td>"), std::string::npos);
}

}
