// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/ClientConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// What finish() reads away at most: the rest of a browser's request headers
// and then some; a large body still on its way is cut off.
constexpr std::size_t drainLimitBytes = 256 * 1024;
constexpr std::chrono::milliseconds drainTimeout { 2000 };

}

ClientConnection::ClientConnection(int socket, int wakeUp, std::chrono::milliseconds idleTimeout)
    : m_socket(socket)
    , m_wakeUp(wakeUp)
    , m_idleTimeout(idleTimeout)
{
}

ClientConnection::~ClientConnection()
{
    ::close(m_socket);
}

ClientConnection::Wait ClientConnection::waitFor(short events, std::chrono::milliseconds timeout) const
{
    pollfd watched[2] = { { m_socket, events, 0 }, { m_wakeUp, POLLIN, 0 } };
    for (;;) {
        int ready = ::poll(watched, 2, static_cast<int>(timeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Wait::failed;
        if (ready == 0)
            return Wait::timedOut;
        if (watched[1].revents != 0)
            return Wait::stopped;
        // An error or hang-up shows in the read or write that follows.
        return Wait::ready;
    }
}

ssize_t ClientConnection::read(void* into, std::size_t bytes)
{
    if (m_failed)
        return -1;
    for (;;) {
        ssize_t got = ::recv(m_socket, into, bytes, MSG_DONTWAIT);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_failed = true;
            return -1;
        }
        if (waitFor(POLLIN, m_idleTimeout) != Wait::ready)
            return 0;
    }
}

HttpLine ClientConnection::readLine(std::size_t size)
{
    HttpLineAssembler assembler(size);
    for (;;) {
        unsigned char byte;
        if (read(&byte, 1) != 1)
            return assembler.endOfData();
        if (assembler.take(byte))
            return assembler.line();
    }
}

void ClientConnection::write(const void* bytes, std::size_t count)
{
    const char* next = static_cast<const char*>(bytes);
    while (count > 0 && !m_failed) {
        ssize_t sent = ::send(m_socket, next, count, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            next += sent;
            count -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(POLLOUT, m_idleTimeout) != Wait::ready)
                m_failed = true;
        } else {
            m_failed = true;
        }
    }
}

void ClientConnection::finish()
{
    ::shutdown(m_socket, SHUT_WR);
    auto deadline = std::chrono::steady_clock::now() + drainTimeout;
    std::size_t drained = 0;
    char sink[4096];
    while (!m_failed && drained < drainLimitBytes) {
        ssize_t got = ::recv(m_socket, sink, sizeof sink, MSG_DONTWAIT);
        if (got == 0)
            return;
        if (got > 0) {
            drained += static_cast<std::size_t>(got);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || waitFor(POLLIN, left) != Wait::ready)
            return;
    }
}
