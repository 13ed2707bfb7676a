// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/transfer/TransferTestSupport.h"

#include "library/TTFilePicker.h"
#include "platform/screen/Alert.h"
#include "tests/support/ProcessCounters.h"
#include "tests/support/Wait.h"
#include "transfer/UploadPage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace transfer_test;

// The open sockets and files: what serving a request opens.
std::size_t openSocketsAndFiles()
{
    std::size_t count = 0;
    for (const std::string& target : testsupport::openDescriptorTargets())
        count += target.rfind("socket:", 0) == 0 || target.rfind("/", 0) == 0;
    return count;
}

// The process's threads less Qt's painting pool, which grows with the
// drawing load (under the sanitizers above all) and is not the server's.
std::size_t threadsOfOurOwn()
{
    std::size_t count = 0;
    for (const std::string& name : testsupport::threadNames())
        count += name.rfind("Thread (pooled)", 0) != 0;
    return count;
}

// The process's resident memory in KiB.
std::size_t residentKibibytes()
{
    return std::size_t(testsupport::statusKibibytes("VmRSS"));
}

// Whether `count` comes back to `expected` within a generous time.
bool comesBackTo(std::size_t (*count)(), std::size_t expected)
{
    return testsupport::waitUntil([&] { return count() == expected; }, 30s, testsupport::sleeping(20ms));
}

// The count once it has held still for longer than the server takes to
// close a connection after its answer (it drains what the browser still
// sends for up to two seconds): counted sooner, the warm round's own
// connection may still be open, and the soak then ends with fewer.
std::size_t settled(std::size_t (*count)())
{
    std::size_t last = count();
    auto stillSince = std::chrono::steady_clock::now();
    const auto deadline = stillSince + 30s;
    while (std::chrono::steady_clock::now() - stillSince < 2500ms && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        std::size_t now = count();
        if (now != last) {
            last = now;
            stillSince = std::chrono::steady_clock::now();
        }
    }
    return last;
}

class Soak : public TransferFixture {
protected:
    Soak()
        : TransferFixture("127.0.0.6")
    {
    }
};

TEST_F(Soak, HundredsOfRequestsAmongSlowAndSilentClientsLeaveNothingBehind)
{
    // Slow and silent clients are ended at their head's deadline, here
    // shortened so that the soak sees many of them come and go.
    stop();
    TTFileTransfer::setConnectionLimits({ .headTimeout = 1s });
    ASSERT_TRUE(open());
    const std::string record = waveRecord(11, 2000);
    // One round first, so that what the first requests set up once (the
    // record reader's libraries, the picture files) is counted as before.
    auto warm = sendRequest(address(), uploadRequest("warm.wav", record));
    answer("Upload file?", yes);
    receive(warm);
    const std::size_t descriptors = settled(openSocketsAndFiles);
    const std::size_t threads = settled(threadsOfOurOwn);
    [[maybe_unused]] const std::size_t memory = residentKibibytes();

    // Each question waits for the server's half-second look at the answer,
    // so every other round asks one of each kind.
    int requests = 0;
    std::vector<std::unique_ptr<Client>> idlers;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // One client that never says a word, one that stops in its head.
        idlers.push_back(std::make_unique<Client>(address()));
        idlers.push_back(std::make_unique<Client>(address()));
        idlers.back()->send(round % 2 ? "GET /delete.jpg HTTP/1.1\r\nHost: 127" : "POST /upload HTTP/1.1\r\nContent-Le");
        if (idlers.size() > 8)
            idlers.erase(idlers.begin(), idlers.begin() + 2);
        auto page = sendRequest(address(), "GET / HTTP/1.1\r\n\r\n");
        EXPECT_NE(receive(page).find("<td>warm</td>"), std::string::npos);
        auto icon = sendRequest(address(), "GET /SolmiraIcon.jpg HTTP/1.1\r\n\r\n");
        EXPECT_EQ(receive(icon).rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
        auto deleteImage = sendRequest(address(), "GET /delete.jpg HTTP/1.1\r\n\r\n");
        receive(deleteImage);
        auto denied = sendRequest(address(), "GET /favicon.ico HTTP/1.1\r\n\r\n");
        EXPECT_EQ(receive(denied), upload_page::htmlDenied);
        if (round % 2 == 0) {
            auto declined = sendRequest(address(), "GET /delete/warm.wav HTTP/1.1\r\n\r\n");
            answer("Delete file?", no);
            receive(declined);
        } else {
            auto upload = sendRequest(address(), uploadRequest("soak " + std::to_string(round % 5) + ".wav", record));
            answer("Upload file?", yes);
            receive(upload);
        }
        requests += 5;
    }

    idlers.clear();
    EXPECT_EQ(requests, 300);
    EXPECT_EQ(musicNames(), (std::vector<std::string> { "soak 0.wav", "soak 1.wav", "soak 2.wav", "soak 3.wav", "soak 4.wav", "warm.wav" }));
    EXPECT_EQ(readFile(musicFile("soak 3.wav")), record);
    // The server closes the last connection after its answer has gone out
    // and what the browser still sent is drained, a moment after the
    // browser has read it all.
    EXPECT_TRUE(comesBackTo(openSocketsAndFiles, descriptors)) << "every socket and file is closed: "
        << openSocketsAndFiles() << ", " << descriptors << " before";
    EXPECT_TRUE(comesBackTo(threadsOfOurOwn, threads)) << "the server serves on its own threads: "
        << threadsOfOurOwn() << ", " << threads << " before";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // (The sanitizers keep freed memory aside on purpose.)
    EXPECT_LT(residentKibibytes(), memory + 16 * 1024) << "resident memory stays about where it was: "
        << residentKibibytes() << " KiB, " << memory << " KiB before";
#endif
}

}
