// SPDX-License-Identifier: GPL-3.0-or-later
// The server: its start, the accept loop, the routing of requests, the
// upload page and the page's pictures.

#include "transfer/TTFileTransfer.h"

#include "library/TTFilePicker.h"
#include "platform/screen/ActivityIndicator.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/services/MainThread.h"
#include "transfer/ClientConnection.h"
#include "transfer/HttpRequest.h"
#include "transfer/UploadLeftovers.h"
#include "transfer/UploadPage.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

using namespace std::chrono_literals;

// How long a server thread waits before it tries accept again when the
// process is short of descriptors: doubled at each failure up to the last.
constexpr std::chrono::milliseconds firstAcceptPause = 10ms;
constexpr std::chrono::milliseconds longestAcceptPause = 500ms;

// Another server thread took the connection, or it went before it was taken.
bool isHarmless(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED || error == EPROTO;
}

}

bool TTFileTransfer::connectLocal()
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Only an IPv4 address is served; an IPv6 one fails here.
    if (inet_pton(AF_INET, m_sourceIP->c_str(), &address.sin_addr) != 1) {
        errno = EAFNOSUPPORT;
        return false;
    }
    // Several threads wait for connections on it; those that lose the race
    // for one must not block in accept.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    // The connections of a screen just closed linger for a minute; they
    // must not keep the next screen from starting. A listener of another
    // program still holds the port against us.
    int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // Listening here rather than on the thread: two sockets may both bind
    // with address reuse, and only listening tells which one has the port.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, backlog) != 0) {
        // The screen says why: an address not on this machine, a port held.
        const int error = errno;
        ::close(listener);
        errno = error;
        return false;
    }
    m_wakeUp = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeUp < 0) {
        ::close(listener);
        return false;
    }
    m_serverSock.store(listener, std::memory_order_relaxed);
    // Uploads of a run that was killed lie in the music directory still.
    if (std::string music = TTFilePicker::musicDirectory(); !music.empty())
        upload_leftovers::removeStale(music, std::chrono::system_clock::now());
    for (int thread = 0; thread < maximumConnections; ++thread) {
        m_threadsServing.fetch_add(1, std::memory_order_acq_rel);
        try {
            m_threads.emplace_back([self = shared_from_this()]() mutable {
                self->listenForConnections();
                self->m_threadsServing.fetch_sub(1, std::memory_order_acq_rel);
                // The object's views belong to the main thread: the last hold
                // may only go there.
                platform::releaseLater(std::move(self));
            });
        } catch (const std::system_error&) {
            // Fewer threads serve fewer browsers at once, but serve them.
            m_threadsServing.fetch_sub(1, std::memory_order_acq_rel);
            break;
        }
    }
    return !m_threads.empty();
}

void TTFileTransfer::listenForConnections()
{
    const int listener = m_serverSock.load(std::memory_order_relaxed);
    pollfd watched[2] = { { listener, POLLIN, 0 }, { m_wakeUp, POLLIN, 0 } };
    std::chrono::milliseconds pause = firstAcceptPause;
    while (!m_shouldStop.load(std::memory_order_relaxed)) {
        int ready = ::poll(watched, 2, -1);
        if (m_shouldStop.load(std::memory_order_relaxed) || watched[1].revents != 0)
            break;
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            int error = errno;
            if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
                break;
            if (isHarmless(error))
                continue;
            // Out of descriptors or memory: trying again at once would only
            // spin, and the connection waits in the backlog meanwhile.
            waitUnlessStopped(pause);
            pause = std::min(pause * 2, longestAcceptPause);
            continue;
        }
        pause = firstAcceptPause;
        m_clientSock.store(client, std::memory_order_relaxed);
        ClientConnection connection(client, m_wakeUp, m_limits);
        if (m_shouldStop.load(std::memory_order_relaxed))
            break;
        if (!m_connected.exchange(true, std::memory_order_relaxed))
            onMainThread([](TTFileTransfer& transfer) { transfer.m_activity->stopAnimating(); });
        serve(connection);
    }
}

void TTFileTransfer::serve(ClientConnection& connection)
{
    connection.limitHead();
    HttpRoute route = dispatchRequest([&connection] { return connection.readLine(lineBufferSize); });
    int64_t bodyStillComing = 0;
    switch (route.action) {
    case HttpAction::close:
        break;
    case HttpAction::upload:
        bodyStillComing = handlePost(connection);
        break;
    case HttpAction::uploadPage:
        writeFileList(connection);
        break;
    case HttpAction::image:
        transferFile(connection, route.argument, route.mimeType);
        break;
    case HttpAction::deleteFile:
        deleteFile(connection, route.argument);
        break;
    case HttpAction::denied:
        connection.write(upload_page::htmlDenied.data(), upload_page::htmlDenied.size());
        break;
    }
    // Every request ends the same way, answered or not.
    connection.finish(bodyStillComing);
}

void TTFileTransfer::writeFileList(ClientConnection& connection)
{
    // The shipped records are listed too, but only the music directory's
    // can be deleted: they alone get a link.
    std::optional<std::vector<std::string>> own;
    std::vector<std::string> shipped;
    if (std::string music = TTFilePicker::musicDirectory(); !music.empty()) {
        own.emplace();
        TTFilePicker::readDirectory(music, *own);
        TTFilePicker::readDirectory(platform::resourceDirectory(), shipped);
    }
    std::string page = upload_page::page(own, shipped);
    connection.write(page.data(), page.size());
}

void TTFileTransfer::transferFile(ClientConnection& connection, const std::string& fileName, const std::string& mimeType)
{
    std::string path = platform::resourceDirectory() + "/" + fileName;
    int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0) {
        if (file >= 0)
            ::close(file);
        connection.write(upload_page::htmlDenied.data(), upload_page::htmlDenied.size());
        return;
    }
    std::string header = upload_page::imageHeader(mimeType, static_cast<uint64_t>(status.st_size));
    connection.write(header.data(), header.size());
    char block[imageBlockBytes];
    ssize_t got;
    while ((got = ::read(file, block, sizeof block)) > 0)
        connection.write(block, static_cast<std::size_t>(got));
    ::close(file);
}
