// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/transfer/TransferTestSupport.h"

#include "library/TTFilePicker.h"
#include "platform/screen/ActivityIndicator.h"
#include "platform/screen/Alert.h"
#include "platform/screen/ProgressBar.h"
#include "tests/support/Wait.h"
#include "transfer/UploadPage.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

using namespace transfer_test;

// Exercises uploading and deleting over real connections, with the test pressing the alert buttons
// in between. A request goes out on its own thread, the question is awaited and answered, and
// receive then collects the page. Results are judged by the names and bytes in the music
// directory, the alert texts and the reply. Tests that change connection limits or plant files for
// the server's start call stop first and open afterwards, because SetUp has already started a
// server.
class Upload : public TransferFixture {
protected:
    Upload()
        : TransferFixture("127.0.0.3")
    {
    }

    // Built from the directories at the moment of the call, so compare it with a reply only after
    // receive, when the upload or deletion has taken effect.
    std::string page() { return listedPage(); }
    bool listed(const std::string& name)
    {
        // The result is tested before use: without a list, the name counts as not listed.
        auto names = TTFilePicker::fileList();
        return names && std::find(names->begin(), names->end(), name) != names->end();
    }
    // Uploads `content` as `name`, answering the question with `button`.
    std::string upload(const std::string& name, const std::string& content, int button,
                       const std::string& extraPartHeaders = "Content-Type: audio/wav\r\n")
    {
        // The order matters: the request must be on its way before the question can come, and the
        // reply is collected last because the page waits for the button.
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
    // Checked before the button is pressed, while the server is held at the question and the
    // screen cannot yet move on to its finished state.
    EXPECT_EQ(transfer().progressView()->alpha(), 1) << "the progress bar shows while the upload runs";
    EXPECT_EQ(transfer().activity()->alpha(), 0);
    question->pressButton(yes);
    std::string response = receive(reply);

    EXPECT_EQ(readFile(musicFile("loop.wav")), record);
    // Comparing the whole directory, hidden names included, also catches a temporary file left
    // beside the record.
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loop.wav" })) << "no hidden file is left";
    EXPECT_EQ(response, page());
    EXPECT_NE(response.find("/delete/loop.wav"), std::string::npos);
    EXPECT_TRUE(listed("loop.wav"));
    // Current by now, because receive has run the screen updates the server queued while
    // answering.
    EXPECT_EQ(transfer().progressView()->progress(), 1);
    EXPECT_EQ(transfer().progressView()->alpha(), 0);
    EXPECT_EQ(transfer().activity()->alpha(), 1);
}

TEST_F(Upload, ARecordDeclinedIsNotStored)
{
    // The client sends the full record whatever the answer, so the empty directory below is the
    // work of the No alone.
    std::string response = upload("loop.wav", waveRecord(), no);
    EXPECT_EQ(response, page());
    EXPECT_TRUE(musicNames().empty());
    EXPECT_EQ(transfer().progressView()->progress(), 1) << "a declined upload ends full and hidden";
    EXPECT_EQ(transfer().progressView()->alpha(), 0);
}

TEST_F(Upload, TheLargestLengthIsAskedAboutAndOneByteMoreIsRefusedUnasked)
{
    // The limit is 50 * 1024 * 1024 = 52428800 bytes. Only the head is sent, so the question has
    // to come from the declared length, before any file data.
    auto reply = sendRequest(address(), uploadHead("big.wav", 52428800));
    this->answer("Upload file?", no);
    EXPECT_EQ(receive(reply), page());

    auto refused = sendRequest(address(), uploadHead("big.wav", 52428801));
    EXPECT_EQ(receive(refused), page());
    // Looked at after the reply has arrived, when a question for this request would already have
    // been shown.
    EXPECT_TRUE(platform::Alert::visibleAlerts().empty()) << "no question for a body above the limit";
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Upload, SubmittingTheFormWithoutAFileAsksNothing)
{
    // Browsers send an empty file name and this content type when the form is submitted with no
    // file chosen.
    auto reply = sendRequest(address(), uploadRequest("", "", "Content-Type: application/octet-stream\r\n"));
    EXPECT_EQ(receive(reply), page());
    EXPECT_TRUE(platform::Alert::visibleAlerts().empty());
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Upload, ANameWithDirectoriesIsAskedAsSentAndStoredUnderItsLastPart)
{
    // The person sees the name as the browser sent it, but only what follows the last slash names
    // the stored file: music/../crates/loop.wav becomes loop.wav.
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
    // This refusal comes after the question, so one request raises two alerts in turn, and both
    // need a press before the page is sent.
    auto reply = sendRequest(address(), uploadRequest("..loop.wav", waveRecord()));
    answer("Upload file?", yes);
    platform::Alert* error = waitForAlert("File error");
    ASSERT_TRUE(error) << "Yes that stores nothing says why";
    EXPECT_EQ(error->message(), "Solmira couldn't store this file: Names that begin with \"..\" are not stored.");
    error->pressButton(0);
    EXPECT_EQ(receive(reply), page());
    EXPECT_TRUE(musicNames().empty());

    const std::string record = waveRecord(2);
    upload(".loop.wav", record, yes);
    // The single-dot name is hidden, yet musicNames lists it, as it reads the directory without a
    // filter.
    EXPECT_EQ(musicNames(), (std::vector<std::string> { ".loop.wav" }));
    EXPECT_EQ(readFile(musicFile(".loop.wav")), record);
}

TEST_F(Upload, ARecordOfTheSameNameIsReplacedWhole)
{
    // The old record holds 40000 * 4 = 160000 bytes of samples and the new one 4000. Writing over
    // the old file without cutting it would leave a long tail, which the byte comparison would
    // show.
    ASSERT_TRUE(writeFile(musicFile("loop.wav"), waveRecord(1, 40000)));
    const std::string shorter = waveRecord(7, 1000);
    upload("loop.wav", shorter, yes);
    EXPECT_EQ(readFile(musicFile("loop.wav")), shorter);
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loop.wav" }));
}

TEST_F(Upload, AFileTheReaderRefusesIsRemovedWithAnErrorAndTheOldRecordStays)
{
    const std::string old = waveRecord(3);
    // A playable record already has the name, so a refused upload that had written straight to it
    // would show as changed bytes at the end.
    ASSERT_TRUE(writeFile(musicFile("notes.wav"), old));
    auto reply = sendRequest(address(), uploadRequest("notes.wav", "These are my notes, not a record.\n"));
    this->answer("Upload file?", yes);
    platform::Alert* error = waitForAlert("File error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Solmira can't read this file: Audio format not recognised.\n"
                                "Solmira plays 16-bit stereo WAVE, AIFF or Ogg Vorbis at 8, 22.05, 44.1 or 48 kHz.");
    EXPECT_EQ(error->buttonTitles(), (std::vector<std::string> { "Ok" }));
    // The server thread may still be removing its temporary file when the alert appears, so the
    // directory is polled; the list matches once only the old record is left.
    EXPECT_TRUE(pumpUntil([&] { return musicNames() == std::vector<std::string> { "notes.wav" }; }))
        << "the refused file goes while the alert is up";
    // A wait of zero only looks: timeout means that the client is still reading, so the page has
    // not been completed.
    EXPECT_EQ(reply.wait_for(0s), std::future_status::timeout) << "the page waits for the alert";
    error->pressButton(0);
    EXPECT_EQ(receive(reply), page());
    EXPECT_EQ(readFile(musicFile("notes.wav")), old);
}

TEST_F(Upload, PartsWithOneOrThreeHeaderLinesAreStoredExactly)
{
    const std::string record = waveRecord(4);
    // With no extra headers the part has Content-Disposition alone, and the second upload has
    // three lines. The data must therefore be found by the blank line, not by counting header
    // lines.
    upload("one.wav", record, yes, "");
    EXPECT_EQ(readFile(musicFile("one.wav")), record);
    upload("three.wav", record, yes, "Content-Type: audio/wav\r\nContent-Transfer-Encoding: binary\r\n");
    EXPECT_EQ(readFile(musicFile("three.wav")), record);
}

TEST_F(Upload, AConnectionDroppedInTheDataLeavesNothingBehind)
{
    const std::string old = waveRecord(5);
    ASSERT_TRUE(writeFile(musicFile("loop.wav"), old));
    // About 800000 bytes of samples, of which half are sent: the server is left waiting for data
    // that the declared length still promises.
    std::string request = uploadRequest("loop.wav", waveRecord(6, 200000));
    std::atomic<bool> answered { false };
    // The client needs its own thread, because its send can block until the server reads on, while
    // the test's thread must run the main loop for the question.
    auto client = std::async(std::launch::async, [&] {
        Client browser(address());
        browser.send(request.substr(0, request.size() / 2));
        // Dropped once the upload is under way: after the Yes, however slow
        // the machine is to ask.
        testsupport::waitUntil([&] { return answered.load(); });
        browser.abort();
    });
    answer("Upload file?", yes);
    // Set only after Yes is pressed; a connection dropped earlier would test a different moment
    // from the one meant here.
    answered.store(true);
    client.get();
    platform::Alert* error = waitForAlert("File error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Solmira couldn't store this file: The upload ended before the whole file had arrived.");
    error->pressButton(0);
    // The server ends the upload and goes back to listening.
    auto next = sendRequest(address(), "GET / HTTP/1.1\r\n\r\n");
    // The next request is served only if the broken upload has let go of the server.
    EXPECT_EQ(receive(next), page());
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loop.wav" }));
    EXPECT_EQ(readFile(musicFile("loop.wav")), old);
}

TEST_F(Upload, StopDuringTheQuestionAnswersNoAndLeavesTheAlertUp)
{
    auto reply = sendRequest(address(), uploadRequest("loop.wav", waveRecord()));
    platform::Alert* question = waitForAlert("Upload file?");
    ASSERT_TRUE(question);
    // Taken before stop, which gives up the fixture's own pointer. From then on the weak pointer
    // shows whether something else keeps the screen alive.
    std::weak_ptr<TTFileTransfer> screen = transferHandle();
    stop();
    EXPECT_EQ(receive(reply), page()) << "the question ends as No";
    EXPECT_TRUE(musicNames().empty());
    EXPECT_TRUE(question->isVisible()) << "the alert stays until dismissed";
    EXPECT_FALSE(screen.expired()) << "the alert holds the screen";
    // Too late to count: the server has already taken the question as No. The press only dismisses
    // the alert, which lets go of the screen and stores nothing.
    question->pressButton(yes);
    EXPECT_TRUE(pumpUntil([&] { return screen.expired(); }));
    EXPECT_TRUE(musicNames().empty());
}

// The question holds the old screen, and so its listening socket, until it
// is answered: a new screen binds the port all the same, at once.
TEST_F(Upload, AScreenHeldByItsQuestionLeavesThePortToTheNext)
{
    auto reply = sendRequest(address(), uploadRequest("loop.wav", waveRecord()));
    platform::Alert* question = waitForAlert("Upload file?");
    ASSERT_TRUE(question);
    // Follows the old screen, since open below puts a new one into the fixture.
    std::weak_ptr<TTFileTransfer> held = transferHandle();
    stop();
    EXPECT_EQ(receive(reply), page());
    ASSERT_FALSE(held.expired()) << "the alert holds the screen";
    ASSERT_TRUE(open()) << "the port is free while the old screen waits";
    auto next = sendRequest(address(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(receive(next), page()) << "the new screen serves";
    // The old question is pressed while the new screen is running; it has to release the old
    // screen only.
    question->pressButton(yes);
    EXPECT_TRUE(pumpUntil([&] { return held.expired(); }));
}

TEST_F(Upload, StopDuringAReadEndsTheThread)
{
    Client browser(address());
    // The head breaks off inside a header name, so the server has recognised an upload but is
    // still waiting for the rest of the line.
    ASSERT_TRUE(browser.send("POST /upload HTTP/1.1\r\nContent-Len"));
    // A visible progress bar is the sign that the upload has begun; stopping sooner could catch
    // the server before it had taken the connection.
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
    // Progress above zero means that file data is being taken in, which is the state that stop
    // should interrupt.
    pumpUntil([&] { return transfer().progressView()->progress() > 0; });
    stop();
    // No further wait is needed, as stop returns after the server thread has ended or its deadline
    // has passed.
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Upload, ASilentClientIsEndedAfterTheIdleTimeout)
{
    stop();
    // The screen from SetUp was started with the default limits, so it is stopped, the limit is
    // changed, and a new one opened. TearDown puts the defaults back.
    TTFileTransfer::setConnectionLimits({ .idleTimeout = 300ms });
    ASSERT_TRUE(open());
    Client silent(address());
    // One header line and then silence: without the blank line the head never ends, and only the
    // idle limit can bring the page.
    ASSERT_TRUE(silent.send("POST /upload HTTP/1.1\r\n"));
    bool reset = false;
    std::string text = silent.readAll(30s, &reset);
    EXPECT_EQ(text, page()) << "an upload cut off in its headers is answered with the page";
    auto next = sendRequest(address(), "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(receive(next), page());
}

// The upload form's body for `content` with bare line feeds in the part,
// as some clients write it, and its request with this Content-Length change.
std::string bareLineFeedUpload(const std::string& fileName, const std::string& content)
{
    const std::string boundary = "----SolmiraBareLineFeeds";
    // Only the multipart body uses bare line feeds. The request's own head below keeps its
    // carriage returns, so the difference lies in how the part is split.
    std::string body = "--" + boundary + "\nContent-Disposition: form-data; name=\"uploadfile\"; filename=\"" + fileName
        + "\"\nContent-Type: audio/wav\n\n" + content + "\n--" + boundary + "--\n";
    return "POST /upload HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Changes the declared number and leaves the body alone: a length of 500 changed by -1 reads 499.
// The request must contain a Content-Length header ended by a carriage return.
std::string withContentLengthChangedBy(std::string request, long long change)
{
    const std::string header = "Content-Length: ";
    std::size_t at = request.find(header) + header.size();
    std::size_t end = request.find('\r', at);
    long long length = std::stoll(request.substr(at, end - at));
    return request.replace(at, end - at, std::to_string(length + change));
}

TEST_F(Upload, TheRecordStoredIsThePartUpToItsDelimiterWhateverTheLengthSays)
{
    const std::string record = waveRecord(8);
    struct Case {
        // Shown through SCOPED_TRACE, so that a failure names the row it came from.
        int line;
        std::string request;
        bool stored;
    };
    // After the record come 46 bytes: a line end, the closing delimiter and a last line end.
    // Declaring 1000 fewer cuts off all of these and 954 bytes of the record, so no delimiter is
    // found. One fewer loses just the final line feed, and the delimiter is still whole. Four more
    // promises bytes that never come, which must not keep the server from finishing at the
    // delimiter.
    const Case cases[] = {
        { __LINE__, withContentLengthChangedBy(uploadRequest("take.wav", record), -1000), false },
        { __LINE__, withContentLengthChangedBy(uploadRequest("take.wav", record), -1), true },
        { __LINE__, withContentLengthChangedBy(uploadRequest("take.wav", record), 4), true },
        { __LINE__, bareLineFeedUpload("take.wav", record), true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        auto reply = sendRequest(address(), test.request);
        answer("Upload file?", yes);
        // An incomplete body raises a second alert after the Yes, which has to be pressed before
        // receive can get the page.
        if (!test.stored) {
            platform::Alert* error = waitForAlert("File error");
            ASSERT_TRUE(error) << "a body that ends before its delimiter stores nothing, and says so";
            EXPECT_EQ(error->message(), "Solmira couldn't store this file: The upload ended before the whole file had arrived.");
            error->pressButton(0);
        }
        std::string response = receive(reply);
        EXPECT_EQ(response, page());
        if (test.stored) {
            EXPECT_EQ(musicNames(), (std::vector<std::string> { "take.wav" }));
            // Compared inside EXPECT_TRUE so that a failure prints the two sizes, not the whole
            // records.
            EXPECT_TRUE(readFile(musicFile("take.wav")) == record) << readFile(musicFile("take.wav")).size() << " bytes of "
                                                                  << record.size();
            // Cleared for the next row, which uses the same name and expects to find only its own
            // file.
            std::filesystem::remove(musicFile("take.wav"));
        }
        EXPECT_TRUE(musicNames().empty());
    }
}

TEST_F(Upload, NamesTheListCouldNeverShowAreRefusedUnasked)
{
    // A playable record, so that a refusal can only come from the name.
    const std::string record = waveRecord(9, 500);
    // The first name needs its length of 9 spelled out, or the string would end at the null byte.
    // %0A and %0D are an escaped line feed and carriage return. The sixth is short enough as a
    // whole, but its last part is 252 + 4 = 256 bytes, one more than the 255 Linux file systems
    // commonly allow. The last three do not end in .wav.
    const std::string cases[] = {
        std::string("ab\0cd.wav", 9),
        "a%0Ab.wav",
        "a%0Db.wav",
        "tab\there.wav",
        std::string(1000, 'n') + ".wav",
        "music/" + std::string(252, 'n') + ".wav",
        "noext",
        "song.mp3",
        "song.wav.txt",
    };
    for (const std::string& name : cases) {
        // Long names are replaced by their size to keep the failure message readable.
        SCOPED_TRACE(name.size() < 40 ? name : std::to_string(name.size()) + " bytes");
        auto reply = sendRequest(address(), uploadRequest(name, record));
        EXPECT_EQ(receive(reply), page());
        EXPECT_TRUE(platform::Alert::visibleAlerts().empty()) << "no question";
        EXPECT_TRUE(musicNames().empty());
    }
}

TEST_F(Upload, AQuoteTheBrowserEscapedIsAskedAboutAndStoredAsItself)
{
    const std::string record = waveRecord(10);
    // Browsers write a quote inside a form's file name as %22, since a bare one would end the
    // quoted value.
    auto reply = sendRequest(address(), uploadRequest("q%22uote.wav", record));
    platform::Alert* question = waitForAlert("Upload file?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), "Do you want to upload\n'q\"uote.wav'?");
    question->pressButton(yes);
    std::string response = receive(reply);
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "q\"uote.wav" }));
    EXPECT_EQ(readFile(musicFile("q\"uote.wav")), record);
    // The same name has three forms: %22 in the request, a plain quote in the alert and on disk,
    // and &quot; in the page, where the .wav is left off as well.
    EXPECT_NE(response.find("<td>q&quot;uote</td>"), std::string::npos);
}

TEST_F(Upload, AFailureAfterYesSaysWhyAndLeavesNothingBehind)
{
    // A folder holds the record's name: the file cannot take it.
    std::filesystem::create_directory(musicFile("loops.wav"));
    // The name itself is acceptable, so the question comes first and the failure shows only when
    // the finished file should take its place.
    auto held = sendRequest(address(), uploadRequest("loops.wav", waveRecord(11)));
    answer("Upload file?", yes);
    platform::Alert* error = waitForAlert("File error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Solmira couldn't store this file: Is a directory");
    EXPECT_EQ(held.wait_for(0s), std::future_status::timeout) << "the page waits for the alert";
    error->pressButton(0);
    EXPECT_EQ(receive(held), page());
    // The folder must still be there and alone: it is neither replaced nor joined by a leftover
    // upload.
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loops.wav" })) << "no temporary file is left";

    // Writes fail above the file-size limit (a full disk fails the same way).
    const std::string large = waveRecord(12, 100000);
    // Passing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error the server can report.
    auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered; with the hard limit kept, the process may raise it again
    // without special rights.
    rlimit lower = old;
    // 65536 bytes, against 100000 * 4 = 400000 bytes of samples, so the write fails partway
    // through the record.
    lower.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
    auto tooLarge = sendRequest(address(), uploadRequest("large.wav", large));
    answer("Upload file?", yes);
    error = waitForAlert("File error");
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handling apply to the whole process, so both are put back before the next
    // ASSERT can leave the test.
    std::signal(SIGXFSZ, ignored);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Solmira couldn't store this file: File too large");
    error->pressButton(0);
    EXPECT_EQ(receive(tooLarge), page());
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "loops.wav" }));
}

TEST_F(Upload, ABodyThatOnlyTricklesInIsEndedAndSaysWhy)
{
    stop();
    // A window of 300 ms must bring 4096 bytes. The trickle below sends 10 bytes about every 100
    // ms, some 30 in a window: never silent for long, but far too slow.
    TTFileTransfer::setConnectionLimits({ .rateWindow = 300ms, .minimumBytesPerWindow = 4096 });
    ASSERT_TRUE(open());
    const std::string record = waveRecord(13, 20000);
    const std::string request = uploadRequest("slow.wav", record);
    const std::size_t head = request.find(record);
    Client browser(address());
    // Everything up to the record and its first 100 bytes go at once, so the question comes
    // without delay and only the data is slow.
    ASSERT_TRUE(browser.send(request.substr(0, head + 100)));
    std::atomic<bool> done { false };
    std::thread trickle([&] {
        // The 80000 bytes of samples would take about 8000 sends, or 800 seconds. The loop ends
        // early when the test sets the flag or the server's close makes a send fail.
        for (std::size_t at = head + 100; at < request.size() && !done && browser.send(request.substr(at, 10)); at += 10)
            std::this_thread::sleep_for(100ms);
    });
    answer("Upload file?", yes);
    platform::Alert* error = waitForAlert("File error");
    done = true;
    // Joined before the ASSERT, because leaving the test with a joinable thread would terminate
    // the program.
    trickle.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Solmira couldn't store this file: The upload ended before the whole file had arrived.");
    error->pressButton(0);
    EXPECT_TRUE(musicNames().empty());
}

TEST_F(Upload, UploadsLeftByAnEarlierRunGoWhenTheServerStarts)
{
    // The leftovers must be in place before a server starts, so the one from SetUp is ended first.
    stop();
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const auto inAnHour = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
    struct Left {
        std::string name;
        std::filesystem::file_time_type changed;
    };
    // Only the first row should go. It has the prefix, six characters after it, an old change time
    // and no lock. Each other row misses one of these: Held45 is locked, Late67 is dated an hour
    // ahead, the next two have seven characters and none, and old.wav lacks the prefix.
    const Left left[] = {
        { ".solmira-upload-Old123", hourAgo },
        { ".solmira-upload-Held45", hourAgo },
        { ".solmira-upload-Late67", inAnHour },
        { ".solmira-upload-toolong", hourAgo },
        { ".solmira-upload-", hourAgo },
        { "old.wav", hourAgo },
    };
    for (const Left& file : left) {
        ASSERT_TRUE(writeFile(musicFile(file.name), "partial upload"));
        // Set after writing, since the write itself stamps the file with the current time.
        std::filesystem::last_write_time(musicFile(file.name), file.changed);
    }
    // Held by an upload under way (of another run at the same time).
    int held = ::open(musicFile(".solmira-upload-Held45").c_str(), O_RDONLY | O_CLOEXEC);
    // A flock belongs to the open file description, so the lock holds against another opening of
    // the same file even within one process. It lasts until the descriptor is closed, and so has
    // to outlive open below.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(open());
    ::close(held);
    // The order is by bytes, as musicNames sorts: the bare prefix first, then capitals before
    // small letters.
    EXPECT_EQ(musicNames(), (std::vector<std::string> { ".solmira-upload-", ".solmira-upload-Held45",
                                                        ".solmira-upload-Late67", ".solmira-upload-toolong", "old.wav" }));
}

// Adds nothing of its own; it gives the deletion tests their own suite name while reusing the
// address, page and listed from the uploads.
class Delete : public Upload {
};

TEST_F(Delete, QuestionsComeOneAtATimeInTheOrderTheyCame)
{
    ASSERT_TRUE(writeFile(musicFile("first.wav"), waveRecord(1)));
    ASSERT_TRUE(writeFile(musicFile("second.wav"), waveRecord(2)));
    auto first = sendRequest(address(), "GET /delete/first.wav HTTP/1.1\r\n\r\n");
    platform::Alert* question = waitForAlert("Delete file?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), "Do you want to delete\n'first.wav'?");
    // Sent while the first question is still unanswered, so it must wait its turn and not raise a
    // second alert.
    auto second = sendRequest(address(), "GET /delete/second.wav HTTP/1.1\r\n\r\n");
    // Time for the second question to come up, if it would.
    pumpUntil([] { return false; }, 1200ms);
    EXPECT_EQ(platform::Alert::visibleAlerts().size(), 1u);
    question->pressButton(yes);
    std::string response = receive(first);
    EXPECT_EQ(response, page());
    // The pointer is fetched anew, as the first alert has been answered and the second question is
    // another alert.
    question = waitForAlert("Delete file?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message(), "Do you want to delete\n'second.wav'?");
    question->pressButton(no);
    receive(second);
    // Yes went to the first and No to the second; the remaining name shows that neither answer
    // reached the wrong record.
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "second.wav" }));
}

TEST_F(Delete, ANameWithAnEscapedControlCharacterIsRefusedUnasked)
{
    ASSERT_TRUE(writeFile(musicFile("My Song.wav"), waveRecord()));
    // Taken as a C string, the first name would end at the null byte and become My Song.wav, an
    // existing record. The record staying in place shows that the name is refused and not cut.
    for (const char* path : { "My%20Song.wav%00.txt", "My%20Song.wav%0A", "My%20Song%0D.wav" }) {
        SCOPED_TRACE(path);
        auto reply = sendRequest(address(), std::string("GET /delete/") + path + " HTTP/1.1\r\n\r\n");
        // A refused deletion gets the denied answer; a refused upload gets the ordinary page.
        EXPECT_EQ(receive(reply), upload_page::htmlDenied);
        EXPECT_TRUE(platform::Alert::visibleAlerts().empty());
        EXPECT_EQ(musicNames(), (std::vector<std::string> { "My Song.wav" }));
    }
}

TEST_F(Delete, AnEscapedNameIsAskedAboutDecodedAndRemovedOnYes)
{
    ASSERT_TRUE(writeFile(musicFile("My Song.wav"), waveRecord()));
    auto reply = sendRequest(address(), "GET /delete/My%20Song.wav HTTP/1.1\r\n\r\n");
    platform::Alert* question = waitForAlert("Delete file?");
    ASSERT_TRUE(question);
    // %20 is decoded before the person is asked, so the alert shows the name as it is on disk.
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
    // The second pass repeats the request as a browser's reload would; the earlier No must not be
    // remembered as an answer.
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
    // The file is made only where none exists, and the flag remembers that, so a file that was
    // already there is neither overwritten nor removed at the end.
    bool madeOutside = !std::filesystem::exists(outside) && writeFile(outside.string(), "keep");
    ASSERT_TRUE(writeFile(musicFile("x.wav"), waveRecord()));
    // %2F decodes to a slash, giving ../../x.wav. Only its last part may count, so the question
    // names x.wav and the copy inside the music directory is the one removed.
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

    // Here the last part is itself the parent directory. The question is still asked, and even a
    // Yes must leave the music directory standing.
    auto parent = sendRequest(address(), "GET /delete/.. HTTP/1.1\r\n\r\n");
    answer("Delete file?", yes);
    receive(parent);
    EXPECT_TRUE(std::filesystem::exists(music().path()));
}

TEST_F(Delete, AShippedRecordIsNeverTouched)
{
    const std::string shipped = "Solmira Demo - Breakbeat.wav";
    // Checked beforehand, because finding the record listed afterwards proves something only if it
    // was listed to begin with.
    ASSERT_TRUE(listed(shipped));
    auto reply = sendRequest(address(), "GET /delete/" + upload_page::urlEscape(shipped) + " HTTP/1.1\r\n\r\n");
    this->answer("Delete file?", yes);
    std::string response = receive(reply);
    EXPECT_TRUE(listed(shipped));
    EXPECT_NE(response.find("<td>Solmira Demo - Breakbeat</td>"), std::string::npos);
    // Escaped with the same function as the request above, so the search is for the path that a
    // delete link to this record would carry.
    EXPECT_EQ(response.find("/delete/" + upload_page::urlEscape(shipped)), std::string::npos)
        << "a shipped record has no delete link, which could never work";
}

}
