// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/transfer/TransferTestSupport.h"

#include "library/TTFilePicker.h"
#include "platform/screen/ActivityIndicator.h"
#include "platform/screen/Alert.h"
#include "platform/screen/Button.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/Label.h"
#include "platform/screen/ProgressBar.h"
#include "platform/screen/View.h"
#include "transfer/UploadPage.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <thread>

namespace {

using namespace transfer_test;

class Server : public TransferFixture {
protected:
    Server()
        : TransferFixture("127.0.0.2")
    {
    }

    std::string get(const std::string& request)
    {
        auto reply = sendRequest(address(), request);
        return receive(reply);
    }
    std::string page() { return listedPage(); }
    // Builds the expected answer from the resource file itself, so a changed picture needs no
    // change here.
    std::string picture(const std::string& file)
    {
        std::string bytes = readFile(std::string(SOLMIRA_TEST_RESOURCE_DIR) + "/" + file);
        return upload_page::imageHeader("image/jpeg", bytes.size()) + bytes;
    }
};

TEST_F(Server, AnswersEachRequestLineAsRouted)
{
    // Written before the table, because page() is called while the rows are being built.
    ASSERT_TRUE(writeFile(musicFile("My Song.wav"), waveRecord()));
    const std::string denied(upload_page::htmlDenied);
    struct Case {
        int line;
        std::string request;
        std::string answer;
    };
    // Only "/" itself gives the page, and it needs a version behind it: "GET /" alone and "/?x"
    // are denied. The delete picture is matched by its beginning, so "/delete.jpgABC" still gets
    // it while "/deleteX" does not. Other methods, and a request that starts with an empty line,
    // are closed without a byte of answer.
    const Case cases[] = {
        { __LINE__, "GET / HTTP/1.1\r\nHost: 127.0.0.2:8080\r\nAccept: */*\r\n\r\n", page() },
        { __LINE__, "GET / HTTP/1.0\r\n\r\n", page() },
        { __LINE__, "GET /\r\n\r\n", denied },
        { __LINE__, "GET /upload HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /favicon.ico HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /?x HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /SolmiraIcon.jpg HTTP/1.1\r\n\r\n", picture("SolmiraIcon.jpg") },
        { __LINE__, "GET /delete.jpgABC HTTP/1.1\r\n\r\n", picture("html_delete.jpg") },
        { __LINE__, "GET /deleteX HTTP/1.1\r\n\r\n", denied },
        { __LINE__, "GET /delete HTTP/1.1\r\n\r\n", denied },
        // Any POST is an upload; one without a multipart head gets the page unasked.
        { __LINE__, "POST /x HTTP/1.1\r\n\r\n", page() },
        { __LINE__, "HEAD / HTTP/1.1\r\n\r\n", "" },
        { __LINE__, "\r\nGET / HTTP/1.1\r\n\r\n", "" },
        { __LINE__, "PUT /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(get(test.request), test.answer);
    }
    // Guards against page() and the server agreeing on a list without the record; the title is
    // shown without ".wav".
    EXPECT_NE(page().find("<td>My Song</td>"), std::string::npos);
}

TEST_F(Server, EveryRequestIsClosedWithoutAReset)
{
    // The browser keeps sending and reading as browsers do; a reset would
    // throw away what it has not read of the answer.
    const std::string denied(upload_page::htmlDenied);
    struct Case {
        int line;
        std::string request;
        std::string answer;
    };
    // Every row has more bytes behind its first line, headers or a body. Closing a socket while
    // such bytes are unread makes TCP send a reset.
    const Case cases[] = {
        { __LINE__, "HEAD / HTTP/1.1\r\nHost: 127.0.0.2:8080\r\nAccept: */*\r\n\r\n", "" },
        { __LINE__, "OPTIONS / HTTP/1.1\r\nHost: 127.0.0.2:8080\r\nOrigin: http://127.0.0.2\r\n\r\n", "" },
        { __LINE__, "PUT /x HTTP/1.1\r\nHost: 127.0.0.2:8080\r\nContent-Length: 3\r\n\r\nabc", "" },
        { __LINE__, "\r\nGET / HTTP/1.1\r\nHost: 127.0.0.2:8080\r\n\r\n", "" },
        { __LINE__, "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.2:8080\r\nAccept: */*\r\n\r\n", denied },
        { __LINE__, "GET / HTTP/1.1\r\nHost: 127.0.0.2:8080\r\nUser-Agent: test\r\n\r\n", page() },
        { __LINE__, "POST /x HTTP/1.1\r\nHost: 127.0.0.2:8080\r\nContent-Length: 5\r\n\r\nhello", page() },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        Client browser(address());
        ASSERT_TRUE(browser.send(test.request));
        // Starts as true, so the check below passes only if readAll has seen a proper end.
        bool reset = true;
        EXPECT_EQ(browser.readAll(30s, &reset), test.answer);
        EXPECT_FALSE(reset);
    }
}

TEST_F(Server, TheAnswerReachesTheBrowserBeforeTheRestOfTheRequestIsReadAway)
{
    // The browser keeps its side open until it has the whole answer, which
    // ends where the server closes its side: at once, not after the two
    // seconds the server waits for the rest of the request.
    Client browser(address());
    ASSERT_TRUE(browser.send("GET / HTTP/1.1\r\nHost: 127.0.0.2:8080\r\n\r\n"));
    auto start = std::chrono::steady_clock::now();
    std::string answer = browser.readAll(30s);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer, page());
    EXPECT_LT(took, 1s);
}

TEST_F(Server, APageComesAtOnceBehindSlowAndSilentClients)
{
    // Order matters: 0 to 2 stay silent, and the trickling thread starts at index 3.
    std::vector<std::unique_ptr<Client>> others;
    for (int silent = 0; silent < 3; ++silent)
        others.push_back(std::make_unique<Client>(address()));
    for (int slow = 0; slow < 2; ++slow)
        others.push_back(std::make_unique<Client>(address()));
    // The slow ones send a byte of a request line now and then, each byte
    // worth a new idle timeout to a server that only counted silence.
    std::atomic<bool> done { false };
    // The thread uses `others` and `done` by reference, so it must be joined before they go. Until
    // then the checks are EXPECT: an ASSERT would return early, and destroying a running
    // std::thread ends the program.
    std::thread trickle([&] {
        for (int byte = 0; !done; ++byte) {
            // The first five rounds spell "GET /", later ones add an "a" each, so the line never
            // ends.
            for (std::size_t slow = 3; slow < others.size(); ++slow)
                others[slow]->send(byte < 5 ? std::string(1, "GET /"[byte]) : "a");
            std::this_thread::sleep_for(100ms);
        }
    });
    // Long enough for the server to have taken all five.
    std::this_thread::sleep_for(300ms);
    auto start = std::chrono::steady_clock::now();
    std::string answer = get("GET / HTTP/1.1\r\nHost: 127.0.0.2:8080\r\n\r\n");
    auto waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "page behind 3 silent and 2 slow clients: " << waited << " s\n";
    EXPECT_EQ(answer, page());
    // All five must still be connected; otherwise the page might have come only after the server
    // had given up on them.
    for (std::size_t other = 0; other < others.size(); ++other)
        EXPECT_TRUE(others[other]->isOpenAtServer()) << "client " << other << " was not waited out";
    done = true;
    trickle.join();
}

TEST_F(Server, AClientTricklingItsRequestIsEndedAtTheHeadsDeadline)
{
    stop();
    // A byte every 50 ms never leaves a gap of 500 ms, so only a deadline for the head as a whole
    // can end this client.
    TTFileTransfer::setConnectionLimits({ .headTimeout = 500ms });
    ASSERT_TRUE(open());
    Client slow(address());
    std::atomic<bool> done { false };
    // A byte every 50 ms: 30 seconds for the whole line.
    std::thread trickle([&] {
        std::string line = "GET /" + std::string(600, 'a') + " HTTP/1.1\r\n\r\n";
        // Ends early as well when sending fails, which happens once the server has closed the
        // connection.
        for (std::size_t at = 0; at < line.size() && !done && slow.send(line.substr(at, 1)); ++at)
            std::this_thread::sleep_for(50ms);
    });
    auto start = std::chrono::steady_clock::now();
    std::string answer = slow.readAll(25s);
    auto took = std::chrono::steady_clock::now() - start;
    done = true;
    trickle.join();
    // About ten bytes arrive within 500 ms, something like "GET /aaaaa", and no route has that
    // path.
    EXPECT_EQ(answer, upload_page::htmlDenied) << "what came of the line by its deadline is routed";
    EXPECT_LT(took, 20s) << "the server did not wait for the whole line";
}

TEST_F(Server, RunningOutOfDescriptorsNeitherSpinsNorStopsServing)
{
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit lower = old;
    // Keeps the filling below short. Only the soft limit is lowered, and never raised, so the old
    // value can be set again without privileges.
    lower.rlim_cur = std::min<rlim_t>(old.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lower), 0);
    std::vector<int> filler;
    for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filler.push_back(descriptor);
    // One left for the browser's own socket: the server's accept has none.
    ASSERT_FALSE(filler.empty());
    ::close(filler.back());
    filler.pop_back();
    // The kernel completes the connection from the listen queue, so connecting and sending work
    // although the server cannot accept yet.
    auto browser = std::make_unique<Client>(address());
    // Kept for later instead of asserted here: returning now would leave the program without
    // descriptors and with the lowered limit for the tests that follow.
    bool sent = browser->send("GET / HTTP/1.1\r\n\r\n");

    timespec before {}, after {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    // This thread sleeps, so the CPU time measured for the process is that of the others, the
    // server's among them.
    std::this_thread::sleep_for(1s);
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    for (int descriptor : filler)
        ::close(descriptor);
    ::setrlimit(RLIMIT_NOFILE, &old);
    // The nanosecond difference may be negative and still adds up: from 1.9 s to 2.1 s it is 1 -
    // 0.8 = 0.2 s.
    double cpu = static_cast<double>(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) * 1e-9;
    std::cout << "CPU over 1 s without descriptors: " << cpu << " s\n";

    ASSERT_TRUE(sent);
    // A loop that retried without waiting would use close to a full second.
    EXPECT_LT(cpu, 0.3) << "the server waits for descriptors instead of trying accept again and again";
    EXPECT_EQ(browser->readAll(30s), page()) << "the waiting browser is served once descriptors are back";
    EXPECT_EQ(get("GET / HTTP/1.1\r\n\r\n"), page());
}

TEST_F(Server, ARequestLineCutOffByTheBrowsersCloseIsStillAnswered)
{
    Client browser(address());
    ASSERT_TRUE(browser.send("GET / HTTP/1.1"));
    // Closes only the sending direction, so the answer can still be received. The server meets the
    // end of the stream instead of a line ending and routes what it has.
    browser.shutdownSending();
    std::string answer = browser.readAll();
    EXPECT_EQ(answer, page());
}

TEST_F(Server, AMissingPictureIsRefused)
{
    fixtures::TemporaryDirectory noResources;
    // The music directory stays as it was and the resource directory becomes an empty one. The
    // server is already running, so it has to look for the picture when the request comes.
    platform::overrideDirectories(music().path().string(), noResources.path().string());
    EXPECT_EQ(get("GET /SolmiraIcon.jpg HTTP/1.1\r\n\r\n"), upload_page::htmlDenied);
    EXPECT_EQ(get("GET /delete.jpg HTTP/1.1\r\n\r\n"), upload_page::htmlDenied);
}

TEST_F(Server, UnreadRequestBytesDoNotResetTheAnswer)
{
    // A browser's request with far more header bytes than the server reads
    // before it answers, and a page larger than the browser takes at once:
    // closing on unread bytes would reset the connection and drop the rest
    // of the page.
    for (int record = 0; record < 300; ++record)
        ASSERT_TRUE(writeFile(musicFile("Record number " + std::to_string(record) + " of a long crate.wav"), "x"));
    // About 200 kB of headers in all, each line complete, so nothing but the amount is unusual.
    std::string request = "GET / HTTP/1.1\r\n";
    for (int header = 0; request.size() < 200000; ++header)
        request += "X-Filler-" + std::to_string(header) + ": " + std::string(100, 'f') + "\r\n";
    request += "\r\n";
    Client browser(address(), 2048);
    ASSERT_TRUE(browser.send(request));
    bool reset = true;
    std::string answer = browser.readAll(60s, &reset);
    EXPECT_FALSE(reset);
    std::string expected = page();
    // Compared inside EXPECT_TRUE so that a failure prints two sizes and not two whole pages.
    EXPECT_TRUE(answer == expected) << "got " << answer.size() << " of the page's " << expected.size() << " bytes";
}

TEST_F(Server, ABrowserGoneBeforeTheAnswerDoesNotEndTheProgram)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        Client browser(address());
        ASSERT_TRUE(browser.send("GET /SolmiraIcon.jpg HTTP/1.1\r\n\r\n"));
        // Writing to a connection the other side has reset raises SIGPIPE, which by default ends
        // the process, here the test program itself. Several attempts are made because the answer
        // and the abort race each other.
        browser.abort();
    }
    EXPECT_EQ(get("GET / HTTP/1.1\r\n\r\n"), page()) << "the server is still serving";
}

TEST_F(Server, TheScreenShowsTheAddressAndItsParts)
{
    EXPECT_EQ(transfer().infoText()->text(),
              "Please open a web browser and go to the following address to upload your records to Solmira's "
              "repository:\n\nhttp://127.0.0.2:8080/");
    EXPECT_EQ(transfer().sourceIP(), "127.0.0.2");
    const platform::View& panel = *transfer().view();
    EXPECT_EQ(panel.frame(), platform::Rect(0, 50, 320, 430));
    EXPECT_EQ(panel.backgroundColor(), (platform::Color { 0.3f, 0.3f, 0.8f, 0.8f }));
    EXPECT_FLOAT_EQ(panel.alpha(), 0.9f);
    // ASSERT, because the lines below index the list; they check its order too.
    ASSERT_EQ(panel.subviews().size(), 4u);
    EXPECT_EQ(panel.subviews()[0], transfer().progressView());
    EXPECT_EQ(panel.subviews()[1], transfer().infoText());
    EXPECT_EQ(panel.subviews()[2], transfer().cancelButton());
    EXPECT_EQ(panel.subviews()[3], transfer().activity());
    platform::Size spinner = transfer().activity()->frame().size;
    // Centred on y = 215, half the panel's height of 430 and also the middle of the button, 195 +
    // 40 / 2.
    EXPECT_EQ(transfer().activity()->frame(), platform::Rect(90, 215 - spinner.height / 2, spinner.width, spinner.height));
    EXPECT_TRUE(transfer().activity()->isAnimating()) << "spinning until the first browser comes";
    EXPECT_EQ(transfer().cancelButton()->title(), "Stop");
    EXPECT_EQ(transfer().cancelButton()->frame(), platform::Rect(0, 195, 100, 40));
    EXPECT_EQ(transfer().progressView()->alpha(), 0);

    get("GET / HTTP/1.1\r\n\r\n");
    // Checked right after the answer without further waiting, so the spinner must have stopped by
    // the time the answer is complete.
    EXPECT_FALSE(transfer().activity()->isAnimating());
}

TEST_F(Server, StopWakesTheAcceptAndTellsTheOwnerEachTime)
{
    // A weak handle, so that watching the screen does not keep it alive.
    std::weak_ptr<TTFileTransfer> screen = transferHandle();
    transfer().stopTransferring();
    transfer().stopTransferring();
    // A second stop is allowed and is reported again, so an owner must cope with more than one
    // call.
    EXPECT_EQ(owner().stops, 2);
    EXPECT_EQ(transfer().view()->alpha(), 0) << "the panel fades out";
    transferHandle().reset();
    // With the fixture's handle dropped, the screen can expire only when the server's thread has
    // returned from its accept and released its own.
    EXPECT_TRUE(pumpUntil([&] { return screen.expired(); })) << "the thread lets go of the screen";
}

TEST_F(Server, ReopeningRightAfterServingStartsAgain)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Serving first is the point: a connection the server has closed can stay in TIME_WAIT on
        // the port, and a plain bind would then be refused for a while.
        EXPECT_EQ(get("GET / HTTP/1.1\r\n\r\n"), page());
        stop();
        ASSERT_TRUE(open()) << "the port of the screen just closed is free";
        EXPECT_FALSE(transfer().alert());
    }
}

// The name the kernel keeps for this test program, as a port's holder is told.
std::string ownProgramName()
{
    std::string name;
    // Linux keeps at most 15 characters here, so a longer program name is compared in the same
    // shortened form.
    std::getline(std::ifstream("/proc/self/comm"), name);
    return name;
}

TEST_F(Server, AnotherListenerOnThePortGivesTheNetworkErrorNamingIt)
{
    // Frees the port for the socket below, which has to be bound to the same address.
    stop();
    int other = ::socket(AF_INET, SOCK_STREAM, 0);
    int reuse = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(TTFileTransfer::port);
    inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening is needed: on Linux two sockets with SO_REUSEADDR may share a port as long as
    // neither listens.
    ASSERT_EQ(::listen(other, 1), 0);

    EXPECT_FALSE(open());
    ASSERT_TRUE(transfer().alert());
    EXPECT_EQ(transfer().alert()->title(), "Network error");
    // The holder is this very process, so the message must give its own name and number.
    EXPECT_EQ(transfer().alert()->message(), "Solmira couldn't start its file transfer server: port 8080 of 127.0.0.2 is held by "
            + ownProgramName() + " (process " + std::to_string(::getpid()) + ").");
    EXPECT_EQ(transfer().alert()->buttonTitles(), (std::vector<std::string> { "OK" }));
    EXPECT_EQ(transfer().infoText()->text(), "");
    transfer().alert()->pressButton(0);
    EXPECT_EQ(owner().dismissedAlerts, 1) << "the owner is the network alert's delegate";
    ::close(other);
}

TEST_F(Server, AnAddressThatIsNotThisMachinesIsNamed)
{
    stop();
    // Kept for documentation, never given to a machine.
    TTFileTransfer::setTransferAddress("192.0.2.1");
    EXPECT_FALSE(open());
    ASSERT_TRUE(transfer().alert());
    EXPECT_EQ(transfer().alert()->title(), "Network error");
    // Told apart from a port in use: the address is named, and no port or process.
    EXPECT_EQ(transfer().alert()->message(),
        "Solmira couldn't start its file transfer server: 192.0.2.1 is not an address of this machine.");
    transfer().alert()->pressButton(0);
}

TEST_F(Server, AnIPv6AddressCannotBeServed)
{
    stop();
    // The IPv6 loopback is a valid address, so it is refused for its family, with the general
    // message instead of one naming the address.
    TTFileTransfer::setTransferAddress("::1");
    EXPECT_FALSE(open());
    ASSERT_TRUE(transfer().alert());
    EXPECT_EQ(transfer().alert()->message(), "Solmira couldn't start its file transfer server. Please try again in a minute.");
    transfer().alert()->pressButton(0);
}

TEST_F(Server, TheAddressFoundDecidesBetweenServingAndEachNetworkError)
{
    stop();
    TTFileTransfer::setTransferAddress("");
    // Makes a list with a single WiFi entry. The text must be a valid address, because the parsed
    // result is dereferenced unchecked.
    auto wifi = [](const std::string& address) {
        platform::InterfaceAddress entry { *platform::socketAddress(address),
                                           { "wlan0", true, true, false, true, "wlan", 1 } };
        return std::vector<platform::InterfaceAddress> { entry };
    };
    struct Case {
        int line;
        std::optional<std::vector<platform::InterfaceAddress>> list;
        // Null means that the server is expected to open.
        const char* message;
    };
    // An IPv6 address counts as a connection found, so it gives the start error and not the WiFi
    // one. An empty list and no list at all end in the same message.
    const Case cases[] = {
        { __LINE__, wifi("127.0.0.2"), nullptr },
        { __LINE__, wifi("2001:db8::20"), "Solmira couldn't start its file transfer server. Please try again in a minute." },
        { __LINE__, std::vector<platform::InterfaceAddress> {},
          "Solmira couldn't find a WiFi connection. Please check if the device is connected through Wifi." },
        { __LINE__, std::nullopt,
          "Solmira couldn't find a WiFi connection. Please check if the device is connected through Wifi." },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        platform::overrideInterfaceAddresses(test.list);
        bool serving = open();
        EXPECT_EQ(serving, test.message == nullptr);
        if (test.message) {
            ASSERT_TRUE(transfer().alert());
            EXPECT_EQ(transfer().alert()->message(), test.message);
            transfer().alert()->pressButton(0);
        }
        // Each row has to open the server afresh, for the list is read on opening.
        stop();
    }
    // The override belongs to no object and would otherwise still hold for the tests that follow.
    platform::useMachineInterfaceAddresses();
}

}
