// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/audio/TemporaryDirectory.h"
#include "transfer/TTFileTransfer.h"
#include "transfer/TTFileTransferDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace platform {
class Alert;
class Window;
}

namespace transfer_test {

using namespace std::chrono_literals;

// A browser's side of one connection to port 8080 of `address`.
class Client {
public:
    // Connects, trying again for a while if the server is not listening yet;
    // a receive buffer size other than 0 makes it read as a slow browser.
    explicit Client(const std::string& address, int receiveBuffer = 0);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool isConnected() const { return m_socket >= 0; }
    bool send(const std::string& bytes);
    void shutdownSending();
    // Everything the server sends until it closes (at most `timeout`);
    // `reset` tells whether the connection was reset instead of closed.
    std::string readAll(std::chrono::milliseconds timeout = 60s, bool* reset = nullptr);
    // Closes at once, with a reset, as a browser that went away.
    void abort();
    // The server has neither closed nor reset the connection yet.
    bool isOpenAtServer() const;

private:
    int m_socket { -1 };
};

// Sends `request` on a connection of its own thread and reads the answer.
std::future<std::string> sendRequest(const std::string& address, std::string request);

// The body of the upload page's form for one file.
std::string uploadRequest(const std::string& fileName, const std::string& content,
                          const std::string& extraPartHeaders = "Content-Type: audio/wav\r\n");

// The request headers of an upload declaring `contentLength` bytes of body,
// and the part's head, with no file data after it.
std::string uploadHead(const std::string& fileName, long long contentLength);

// The upload page as the library stands: the music directory's records
// with delete links, then the shipped ones without.
std::string listedPage();

// A small playable WAVE record's bytes, its samples varied by `seed`.
std::string waveRecord(int seed = 1, int frames = 4410);

class Owner final : public TTFileTransferDelegate {
public:
    void stopFileTransfer() override { ++stops; }
    void alertViewClickedButtonAtIndex(platform::Alert&, int) override { ++dismissedAlerts; }
    int stops { 0 };
    int dismissedAlerts { 0 };
};

// A transfer screen in a window of its own, serving on a loopback address
// of the test program's own, with the music directory in a fresh folder.
class TransferFixture : public ::testing::Test {
protected:
    explicit TransferFixture(std::string address);
    ~TransferFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Opens the screen (again); answers whether its server runs.
    bool open();
    // Stops the screen, lets go of it and waits for its server thread to end.
    void stop();
    TTFileTransfer& transfer() { return *m_transfer; }
    std::shared_ptr<TTFileTransfer>& transferHandle() { return m_transfer; }

    // Runs the main loop until `done` holds (or a generous deadline passes).
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 30s);
    // The shown alert titled `title`, once it is on the screen; null if none came.
    platform::Alert* waitForAlert(const std::string& title);
    // Waits for the alert and presses one of its buttons.
    void answer(const std::string& title, int buttonIndex);
    // The answer to a request, the main loop running while it comes.
    std::string receive(std::future<std::string>& answer);

    const std::string& address() const { return m_address; }
    const fixtures::TemporaryDirectory& music() const { return m_music; }
    std::string musicFile(const std::string& name) const;
    // The names in the music directory, hidden ones included.
    std::vector<std::string> musicNames() const;
    Owner& owner() { return m_owner; }

private:
    std::string m_address;
    fixtures::TemporaryDirectory m_music;
    std::unique_ptr<platform::Window> m_window;
    Owner m_owner;
    std::shared_ptr<TTFileTransfer> m_transfer;
};

// Yes and No on the two-button alerts, Ok on the error.
constexpr int no = 0;
constexpr int yes = 1;

std::string readFile(const std::string& path);
bool writeFile(const std::string& path, const std::string& bytes);

}
