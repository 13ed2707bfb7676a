// SPDX-License-Identifier: GPL-3.0-or-later
// How fast a record travels from a browser into the music directory: a
// 50 MiB upload over loopback through the transfer server (its question
// answered at once), beside a bare socket-to-file copy of the same bytes in
// the server's 2048-byte blocks and in 64 KiB blocks. Prints a markdown
// table; the server should reach at least 90 % of the same-block copy.
//
// The server's data phase is timed, from its first block to the page: its
// half-second look at the answer is the person's time, not the transfer's.

#include "platform/screen/services/Directories.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/Alert.h"
#include "platform/screen/services/Application.h"
#include "platform/screen/ProgressBar.h"
#include "tests/audio/TemporaryDirectory.h"
#include "transfer/TTFileTransfer.h"
#include "transfer/TTFileTransferDelegate.h"

#include <QApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* benchAddress = "127.0.0.30";
constexpr int repetitions = 3;
constexpr std::size_t maximumBody = 52428800;
const std::string boundary = "----SolmiraBenchBoundary";

// A WAVE record that fills the largest upload the server takes.
std::string record(std::size_t size)
{
    std::string bytes(size, '\0');
    // A canonical WAVE header takes 44 bytes, so `size` must be at least that or this subtraction
    // wraps. For the 52428640 bytes main() asks for, the data chunk is 52428596 bytes and the RIFF
    // size field 52428632, which is `size` less the 8 bytes before the "WAVE" tag.
    uint32_t dataBytes = static_cast<uint32_t>(size - 44);
    auto put32 = [&](std::size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
    auto put16 = [&](std::size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); };
    std::memcpy(&bytes[0], "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    // Two channels of 16-bit samples make 4 bytes a frame, hence 176400 bytes a second here and a
    // block alignment of 4 below.
    put32(28, 44100 * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(&bytes[36], "data", 4);
    put32(40, dataBytes);
    for (std::size_t at = 44; at < size; ++at)
        bytes[at] = static_cast<char>((at * 7919) >> 3);
    return bytes;
}

// Wraps `content` as a browser form upload; Content-Length counts the multipart body alone, not
// the HTTP header. With empty content that body is 160 bytes, the frame main() measures and
// subtracts, so the real content is 52428640 bytes and the body exactly `maximumBody`. Changing
// the boundary, field or file name changes the frame, and main() follows by itself.
std::string uploadRequest(const std::string& content)
{
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"uploadfile\"; filename=\"bench.wav\"\r\n"
                                         "Content-Type: audio/wav\r\n\r\n"
        + content + "\r\n--" + boundary + "--\r\n";
    return "POST /upload HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Tries up to 500 times, 10 ms apart, so a listener has about five seconds to come up. Each
// attempt takes a fresh socket, because the state of one whose connect failed is unspecified.
// Returns -1 when all attempts fail; otherwise the caller owns the socket.
int connectTo(const sockaddr_in& address)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return socket;
        ::close(socket);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void sendAll(int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of what is offered, so the loop goes on from `sent`.
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return, where SIGPIPE
        // would by default end the whole benchmark.
        ssize_t now = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0)
            return;
        sent += static_cast<std::size_t>(now);
    }
}

sockaddr_in loopback(const char* text, uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, text, &address.sin_addr);
    return address;
}

// Ignores both callbacks: serverUpload() answers the question and stops the transfer itself.
class Owner final : public TTFileTransferDelegate {
public:
    void stopFileTransfer() override { }
    void alertViewClickedButtonAtIndex(platform::Alert&, int) override { }
};

// Seconds of the server's data phase for one upload of `content`.
double serverUpload(const std::string& content, const std::string& music)
{
    Owner owner;
    std::shared_ptr<TTFileTransfer> transfer = TTFileTransfer::create({ 0, 50, 320, 430 }, &owner);
    std::string request = uploadRequest(content);
    // The browser needs its own thread, since this one must keep running the main-thread queue
    // during the upload. It borrows `request`, which outlives it because browser.get() is called
    // before the function returns.
    auto browser = std::async(std::launch::async, [&request] {
        int socket = connectTo(loopback(benchAddress, TTFileTransfer::port));
        sendAll(socket, request);
        char sink[65536];
        // The reply is read and dropped. The loop ends when the server closes the connection or
        // recv() fails, so the end time includes receiving the whole page.
        while (::recv(socket, sink, sizeof sink, 0) > 0) { }
        Clock::time_point end = Clock::now();
        ::close(socket);
        return end;
    });
    // A default time point means "not started yet": until progress shows, each poll that finds a
    // question answers it with button 1.
    Clock::time_point start {};
    while (browser.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        platform::runPendingMainThreadRequests();
        if (const auto& question = transfer->httpAlertView(); question && start == Clock::time_point {})
            transfer->alertViewClickedButtonAtIndex(*question, 1);
        // The clock starts at the first poll that sees progress above zero, which leaves out the
        // wait for the answer. Polls are at least 200 microseconds apart, so the start may lag the
        // first block slightly.
        if (start == Clock::time_point {} && transfer->progressView()->progress() > 0)
            start = Clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Clock::time_point end = browser.get();
    platform::runPendingMainThreadRequests();
    transfer->stopTransferring();
    std::weak_ptr<TTFileTransfer> gone = transfer;
    transfer.reset();
    // The next repetition uses the same address and port, so this one waits until no owner of the
    // transfer is left. The queue is still run meanwhile, in case a pending request has to finish
    // first.
    while (!gone.expired()) {
        platform::runPendingMainThreadRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (::access((music + "/bench.wav").c_str(), R_OK) != 0)
        std::fprintf(stderr, "the upload was not stored\n");
    ::unlink((music + "/bench.wav").c_str());
    return std::chrono::duration<double>(end - start).count();
}

// Seconds to copy `content` from a loopback connection into a file in
// blocks of `block` bytes, from the first byte to the last written.
double rawCopy(const std::string& content, std::size_t block, const std::string& folder)
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(benchAddress, 0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Binding to port 0 lets the system choose a free port; getsockname() writes it back into
    // `address`, which must happen before the sender thread reads it.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(listener, 1);
    auto sender = std::async(std::launch::async, [&] {
        int socket = connectTo(address);
        sendAll(socket, content);
        ::close(socket);
    });
    int connection = ::accept(listener, nullptr, nullptr);
    std::string path = folder + "/raw.bin";
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(block);
    Clock::time_point start {};
    std::size_t total = 0;
    for (;;) {
        // `block` is an upper limit: recv() may return less, and only those bytes are written. The
        // sender closing its socket gives 0 and ends the loop.
        ssize_t got = ::recv(connection, buffer.data(), block, 0);
        if (got <= 0)
            break;
        if (total == 0)
            start = Clock::now();
        [[maybe_unused]] ssize_t written = ::write(file, buffer.data(), static_cast<std::size_t>(got));
        total += static_cast<std::size_t>(got);
    }
    ::close(file);
    Clock::time_point end = Clock::now();
    sender.get();
    ::close(connection);
    ::close(listener);
    ::unlink(path.c_str());
    return std::chrono::duration<double>(end - start).count();
}

// The fastest run is the one least disturbed by other load. The list must not be empty, as the
// iterator is dereferenced unchecked.
double best(const std::vector<double>& seconds)
{
    return *std::min_element(seconds.begin(), seconds.end());
}

}

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first; "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    fixtures::TemporaryDirectory music;
    platform::overrideDirectories(music.path().string(), music.path().string());
    TTFileTransfer::setTransferAddress(benchAddress);

    // The largest body the server takes, less the multipart frame around it.
    const std::string content = record(maximumBody - (uploadRequest("").size() - uploadRequest("").find("\r\n\r\n") - 4));
    const double mebibytes = static_cast<double>(content.size()) / (1024 * 1024);

    std::vector<double> server, small, large;
    // The three paths take turns within each repetition, so a slow spell of the machine is less
    // likely to hit just one of them.
    for (int run = 0; run < repetitions; ++run) {
        server.push_back(serverUpload(content, music.path().string()));
        small.push_back(rawCopy(content, 2048, music.path().string()));
        large.push_back(rawCopy(content, 65536, music.path().string()));
    }
    auto rate = [&](double seconds) { return mebibytes / seconds; };
    std::printf("Upload of a %.1f MiB record over loopback (best of %d)\n\n", mebibytes, repetitions);
    std::printf("| path | MiB/s | server / this |\n|---|---:|---:|\n");
    std::printf("| transfer server (2048-byte blocks, question answered at once) | %.0f | 100 %% |\n", rate(best(server)));
    // All paths move the same bytes, so the ratio of rates is the inverse ratio of times: a copy
    // in 0.4 s against a server in 0.5 s gives 80 %.
    std::printf("| raw socket-to-file copy, 2048-byte blocks | %.0f | %.0f %% |\n", rate(best(small)),
                100 * best(small) / best(server));
    std::printf("| raw socket-to-file copy, 64 KiB blocks | %.0f | %.0f %% |\n", rate(best(large)),
                100 * best(large) / best(server));
    std::printf("\n");
    platform::overrideDirectories("", "");
    return 0;
}
