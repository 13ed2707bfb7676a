// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transfer/HttpLine.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// How long a browser may take over each stage of a request before its
// connection is ended as at the end of its data: a client that sends one
// byte now and then must not keep a connection to itself.
struct ConnectionLimits {
    // The longest silence while the server waits to read or write.
    std::chrono::milliseconds idleTimeout { 60000 };
    // The whole head of a request: its line and headers (for an upload, the
    // part's headers as well).
    std::chrono::milliseconds headTimeout { 10000 };
    // A body must bring at least this many bytes in every window.
    std::chrono::milliseconds rateWindow { 10000 };
    std::size_t minimumBytesPerWindow { 16 * 1024 };
};

// One browser's connection on a server thread. Every wait on it also
// watches the server's wake-up descriptor, so that a stop ends a blocked
// read or write at once. Writes never raise SIGPIPE. The socket is closed
// once, when the connection goes.
class ClientConnection {
public:
    ClientConnection(int socket, int wakeUp, const ConnectionLimits& limits);
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // From now on, reads end once the head's time is up.
    void limitHead();
    // From now on, reads end when a window brings too few bytes; the head's
    // deadline no longer applies.
    void limitBody();

    // Up to `bytes` bytes: how many came, 0 at the end of the data (also
    // after a timeout, a limit or a stop), -1 on an error.
    ssize_t read(void* into, std::size_t bytes);
    // One line by the line reader's rule (see HttpLine), read a byte at a
    // time so that nothing after the line is taken from the connection.
    HttpLine readLine(std::size_t size);
    // Writes all of `bytes`; a peer that is gone or stopped reading makes it
    // give up quietly.
    void write(const void* bytes, std::size_t count);

    // Ends the answer: shuts the sending side down, so that the browser has
    // the whole answer at once, then reads away what it still sends (about
    // `bytesStillComing` and its headers, within bounds of size and time):
    // closing with unread request bytes would reset the connection, and a
    // browser that sees a reset drops the answer and sends its request again.
    void finish(int64_t bytesStillComing = 0);

private:
    enum class Wait { ready, stopped, timedOut, failed };
    using Clock = std::chrono::steady_clock;

    Wait waitFor(short events, std::chrono::milliseconds timeout) const;
    // False once the head's deadline has passed or a body window brought
    // too little; how long a read may wait otherwise.
    bool withinLimits(std::chrono::milliseconds& wait);

    int m_socket;
    int m_wakeUp;
    ConnectionLimits m_limits;
    bool m_failed { false };
    bool m_headLimited { false };
    Clock::time_point m_headDeadline {};
    bool m_bodyLimited { false };
    Clock::time_point m_windowEnd {};
    std::size_t m_windowBytes { 0 };
};
