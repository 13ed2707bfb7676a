// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/ClientConnection.h"

#include "transfer/MultipartHead.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

using namespace std::chrono_literals;

// What finish() reads away beyond the body it was told of: the rest of a
// browser's request headers and then some.
constexpr int64_t drainSlackBytes = 256 * 1024;
// A body is drained up to twice the largest upload, so that a browser whose
// upload is a little too large still gets its page back.
constexpr int64_t drainBodyLimit = 2 * MultipartHead::maximumContentLength;
// A browser that has sent all it meant to send stays silent: the end.
constexpr std::chrono::milliseconds drainSilence = 2s;
// However a body trickles in, the connection goes after this long.
constexpr std::chrono::milliseconds drainBodyTimeout = 120s;

std::chrono::milliseconds until(std::chrono::steady_clock::time_point end)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return std::max(left, 0ms);
}

}

ClientConnection::ClientConnection(int socket, int wakeUp, const ConnectionLimits& limits)
    : m_socket(socket)
    , m_wakeUp(wakeUp)
    , m_limits(limits)
{
}

ClientConnection::~ClientConnection()
{
    ::close(m_socket);
}

void ClientConnection::limitHead()
{
    m_headLimited = true;
    m_headDeadline = Clock::now() + m_limits.headTimeout;
}

void ClientConnection::limitBody()
{
    m_headLimited = false;
    m_bodyLimited = true;
    m_windowEnd = Clock::now() + m_limits.rateWindow;
    m_windowBytes = 0;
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

bool ClientConnection::withinLimits(std::chrono::milliseconds& wait)
{
    wait = m_limits.idleTimeout;
    Clock::time_point now = Clock::now();
    if (m_headLimited) {
        if (now >= m_headDeadline)
            return false;
        wait = std::min(wait, until(m_headDeadline));
    }
    if (m_bodyLimited) {
        if (now >= m_windowEnd) {
            if (m_windowBytes < m_limits.minimumBytesPerWindow)
                return false;
            m_windowEnd = now + m_limits.rateWindow;
            m_windowBytes = 0;
        }
        // Waking at the window's end tells a trickle from a body.
        wait = std::min(wait, until(m_windowEnd) + 1ms);
    }
    return true;
}

ssize_t ClientConnection::read(void* into, std::size_t bytes)
{
    if (m_failed)
        return -1;
    for (;;) {
        std::chrono::milliseconds wait;
        if (!withinLimits(wait))
            return 0;
        ssize_t got = ::recv(m_socket, into, bytes, MSG_DONTWAIT);
        if (got >= 0) {
            m_windowBytes += static_cast<std::size_t>(got);
            return got;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_failed = true;
            return -1;
        }
        Wait waited = waitFor(POLLIN, wait);
        // A timeout inside a limit's span only means the limit is looked at again.
        if (waited == Wait::timedOut && wait < m_limits.idleTimeout)
            continue;
        if (waited != Wait::ready)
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
            if (waitFor(POLLOUT, m_limits.idleTimeout) != Wait::ready)
                m_failed = true;
        } else {
            m_failed = true;
        }
    }
}

void ClientConnection::finish(int64_t bytesStillComing)
{
    ::shutdown(m_socket, SHUT_WR);
    const int64_t body = std::clamp<int64_t>(bytesStillComing, 0, drainBodyLimit);
    const int64_t limit = body + drainSlackBytes;
    const Clock::time_point deadline = Clock::now() + (body > 0 ? drainBodyTimeout : drainSilence);
    int64_t drained = 0;
    char sink[64 * 1024];
    while (!m_failed && drained < limit) {
        ssize_t got = ::recv(m_socket, sink, static_cast<std::size_t>(std::min<int64_t>(sizeof sink, limit - drained)),
                             MSG_DONTWAIT);
        if (got == 0)
            return;
        if (got > 0) {
            drained += got;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        std::chrono::milliseconds left = std::min(until(deadline), drainSilence);
        if (left.count() <= 0 || waitFor(POLLIN, left) != Wait::ready)
            return;
    }
}
