// SPDX-License-Identifier: GPL-3.0-or-later
// The server: its start, the accept loop, the routing of requests, the
// upload page and the page's pictures.

#include "transfer/TTFileTransfer.h"

#include "library/TTFilePicker.h"
#include "platform/screen/ActivityIndicator.h"
#include "platform/screen/Directories.h"
#include "platform/screen/MainThread.h"
#include "transfer/ClientConnection.h"
#include "transfer/HttpRequest.h"
#include "transfer/UploadPage.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    m_serving.store(true, std::memory_order_release);
    m_thread = std::thread([self = shared_from_this()]() mutable {
        self->listenForConnections();
        self->m_serving.store(false, std::memory_order_release);
        // The object's views belong to the main thread: the last hold may
        // only go there.
        platform::releaseLater(std::move(self));
    });
    return true;
}

void TTFileTransfer::listenForConnections()
{
    const int listener = m_serverSock.load(std::memory_order_relaxed);
    pollfd watched[2] = { { listener, POLLIN, 0 }, { m_wakeUp, POLLIN, 0 } };
    while (!m_shouldStop.load(std::memory_order_relaxed)) {
        int ready = ::poll(watched, 2, -1);
        if (m_shouldStop.load(std::memory_order_relaxed) || watched[1].revents != 0)
            break;
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            break;
        m_clientSock.store(client > 0 ? client : 0, std::memory_order_relaxed);
        if (client < 0) {
            onMainThread([](TTFileTransfer& transfer) { transfer.m_activity->stopAnimating(); });
            continue;
        }
        ClientConnection connection(client, m_wakeUp, m_idleTimeout);
        if (m_shouldStop.load(std::memory_order_relaxed))
            break;
        onMainThread([](TTFileTransfer& transfer) { transfer.m_activity->stopAnimating(); });
        serve(connection);
    }
}

void TTFileTransfer::serve(ClientConnection& connection)
{
    HttpRoute route = dispatchRequest([&connection] { return connection.readLine(lineBufferSize); });
    switch (route.action) {
    case HttpAction::close:
        return;
    case HttpAction::upload:
        handlePost(connection);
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
    connection.finish();
}

void TTFileTransfer::writeFileList(ClientConnection& connection)
{
    std::string page = upload_page::page(TTFilePicker::fileList());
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
