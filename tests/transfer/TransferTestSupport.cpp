// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/transfer/TransferTestSupport.h"

#include "library/TTFilePicker.h"
#include "platform/screen/Alert.h"
#include "platform/screen/services/Application.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/View.h"
#include "platform/screen/Window.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/support/Wait.h"
#include "transfer/UploadPage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace transfer_test {

// Plays both sides of a transfer for the tests: the browser, as raw bytes on a blocking socket,
// and the person at the screen, who presses alert buttons. Requests run on threads of their own,
// while the fixture keeps the screen and its window on the test's thread and runs the main loop
// there whenever it waits. The usual order is sendRequest, then answer, then receive, since the
// page may be held back until an alert is answered. The fixture holds one screen at a time, so
// stop comes before another open.
Client::Client(const std::string& address, int receiveBuffer)
{
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(TTFileTransfer::port);
    inet_pton(AF_INET, address.c_str(), &server.sin_addr);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before connect, because the handshake settles how far the receive window can scale.
        if (receiveBuffer > 0)
            ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0)
            return;
        ::close(m_socket);
        // Each try takes a new socket; -1 left after ten seconds is what isConnected reports as a
        // failure.
        m_socket = -1;
        std::this_thread::sleep_for(20ms);
    }
}

Client::~Client()
{
    // The socket is -1 after a failed connect and after abort, so nothing is closed twice.
    if (m_socket >= 0)
        ::close(m_socket);
}

bool Client::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return; SIGPIPE would end the test program.
        ssize_t now = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0)
            return false;
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

// Closes only the sending half: the server reads an end of stream, and readAll can still fetch the
// answer.
void Client::shutdownSending()
{
    ::shutdown(m_socket, SHUT_WR);
}

// The timeout covers the whole read, not each block. Bytes received before a timeout, close or
// error are returned.
std::string Client::readAll(std::chrono::milliseconds timeout, bool* reset)
{
    std::string received;
    if (reset)
        *reset = false;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char block[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched { m_socket, POLLIN, 0 };
        // The time left is checked first, since poll takes a negative timeout as waiting forever.
        if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0)
            return received;
        ssize_t got = ::recv(m_socket, block, sizeof block, 0);
        if (got < 0 && reset && errno == ECONNRESET)
            *reset = true;
        if (got <= 0)
            return received;
        received.append(block, static_cast<std::size_t>(got));
    }
}

// Looks without waiting or consuming: silence means open, and a readable socket is open only if a
// byte can be peeked, as end of stream gives 0 and a reset gives -1.
bool Client::isOpenAtServer() const
{
    pollfd watched { m_socket, POLLIN, 0 };
    if (::poll(&watched, 1, 0) <= 0)
        return true;
    char byte;
    return ::recv(m_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void Client::abort()
{
    // Lingering for zero seconds makes close send a reset in place of the orderly end.
    linger immediately { 1, 0 };
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    ::close(m_socket);
    m_socket = -1;
}

std::future<std::string> sendRequest(const std::string& address, std::string request)
{
    // The request is moved into the thread's own copy. A future from std::async waits for its
    // thread when destroyed, so dropping one unread can block.
    return std::async(std::launch::async, [address, request = std::move(request)] {
        Client client(address);
        if (!client.isConnected() || !client.send(request))
            return std::string("(no connection)");
        return client.readAll();
    });
}

const std::string testBoundary = "----SolmiraTestBoundary7MA4YWxkTrZu0gW";

std::string uploadRequest(const std::string& fileName, const std::string& content, const std::string& extraPartHeaders)
{
    // Each extra header brings its own line end; with none, the blank line follows
    // Content-Disposition directly.
    std::string body = "--" + testBoundary + "\r\n"
        + "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"" + fileName + "\"\r\n" + extraPartHeaders
        + "\r\n" + content + "\r\n--" + testBoundary + "--\r\n";
    return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUser-Agent: test\r\n"
           "Content-Type: multipart/form-data; boundary="
        + testBoundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The declared length is not tied to what is sent, so a test can announce 52428800 bytes and send
// none of the file.
std::string uploadHead(const std::string& fileName, long long contentLength)
{
    return "POST /upload HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + testBoundary
        + "\r\nContent-Length: " + std::to_string(contentLength) + "\r\n\r\n--" + testBoundary
        + "\r\nContent-Disposition: form-data; name=\"uploadfile\"; filename=\"" + fileName
        + "\"\r\nContent-Type: audio/wav\r\n\r\n";
}

std::string listedPage()
{
    std::vector<std::string> own, shipped;
    TTFilePicker::readDirectory(TTFilePicker::musicDirectory(), own);
    TTFilePicker::readDirectory(platform::resourceDirectory(), shipped);
    return upload_page::page(own, shipped);
}

std::string waveRecord(int seed, int frames)
{
    std::vector<int16_t> samples = fixtures::patternSamples(frames, 2);
    // Multiplying by 0x0101 puts a small seed into both bytes of the mask: seed 2 gives 0x0202.
    // Seed 0 would change nothing.
    for (int16_t& sample : samples)
        sample = static_cast<int16_t>(sample ^ (seed * 0x0101));
    fixtures::TemporaryDirectory scratch;
    std::filesystem::path path = scratch.file("record.wav");
    // At 44.1 kHz the default 4410 frames last a tenth of a second and take 4410 * 2 * 2 = 17640
    // bytes of samples.
    fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, samples);
    return readFile(path.string());
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    return static_cast<bool>(file);
}

TransferFixture::TransferFixture(std::string address)
    : m_address(std::move(address))
{
}

// Defined here because the header only declares Window, and unique_ptr needs the whole type to
// delete it.
TransferFixture::~TransferFixture() = default;

void TransferFixture::SetUp()
{
    platform::overrideDirectories(m_music.path().string(), SOLMIRA_TEST_RESOURCE_DIR);
    m_window = std::make_unique<platform::Window>();
    m_window->setStatusBarOrientation(3);
    m_window->makeKeyAndVisible();
    // The address is static state of the transfer class and has to be set before open creates the
    // screen.
    TTFileTransfer::setTransferAddress(m_address);
    ASSERT_TRUE(open());
}

void TransferFixture::TearDown()
{
    stop();
    // Answers what a test left on the screen, so that no alert holds a
    // screen into the next test.
    for (platform::Alert* alert : platform::Alert::visibleAlerts())
        alert->pressButton(0);
    platform::runMainLoopFor(0.01);
    platform::runPendingMainThreadRequests();
    TTFileTransfer::setTransferAddress("");
    // Limits changed by one test would otherwise carry over to the next.
    TTFileTransfer::setConnectionLimits({});
    m_window.reset();
    platform::overrideDirectories("", SOLMIRA_TEST_RESOURCE_DIR);
}

bool TransferFixture::open()
{
    m_transfer = TTFileTransfer::create({ 0, 50, 320, 430 }, &m_owner);
    m_window->addSubview(m_transfer->view());
    return m_transfer->isServing();
}

// Does nothing without a screen, so TearDown can follow a test's own stop.
void TransferFixture::stop()
{
    if (!m_transfer)
        return;
    m_transfer->stopTransferring();
    // Watched through a weak pointer, so that the wait does not itself keep the screen alive.
    std::weak_ptr<TTFileTransfer> gone = m_transfer;
    m_transfer.reset();
    // A question still on the screen holds the screen until it is answered;
    // its server thread ends all the same.
    bool ended = pumpUntil([&] {
        std::shared_ptr<TTFileTransfer> still = gone.lock();
        return !still || !still->isServing();
    });
    EXPECT_TRUE(ended) << "the server thread ends after a stop";
}

bool TransferFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    return testsupport::waitUntil(done, deadline, [] {
        // Server threads hand their screen work to this thread; a plain sleep here would leave
        // their questions unshown.
        platform::runMainLoopFor(0.005);
        platform::runPendingMainThreadRequests();
    });
}

platform::Alert* TransferFixture::waitForAlert(const std::string& title)
{
    platform::Alert* found = nullptr;
    pumpUntil([&] {
        for (platform::Alert* alert : platform::Alert::visibleAlerts()) {
            if (alert->title() == title)
                found = alert;
        }
        return found != nullptr;
    });
    return found;
}

void TransferFixture::answer(const std::string& title, int buttonIndex)
{
    platform::Alert* alert = waitForAlert(title);
    // A failed ASSERT returns from this helper only, and the calling test runs on.
    ASSERT_TRUE(alert) << "no alert \"" << title << "\" came";
    alert->pressButton(buttonIndex);
}

std::string TransferFixture::receive(std::future<std::string>& answer)
{
    // Longer than a client's ten seconds of connecting plus its sixty of reading, so the client
    // gives up first.
    pumpUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }, 90s);
    // Checked again because get would block without running the main loop.
    if (answer.wait_for(0s) != std::future_status::ready)
        return "(no answer)";
    std::string bytes = answer.get();
    // What the server queued for the screen meanwhile.
    platform::runPendingMainThreadRequests();
    return bytes;
}

std::string TransferFixture::musicFile(const std::string& name) const
{
    return m_music.file(name).string();
}

std::vector<std::string> TransferFixture::musicNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_music.path()))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}
