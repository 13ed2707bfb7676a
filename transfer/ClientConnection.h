// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transfer/HttpLine.h"

#include <chrono>
#include <cstddef>
#include <sys/types.h>

// One browser's connection on the server thread. Every wait on it also
// watches the server's wake-up descriptor, so that a stop ends a blocked
// read or write at once, and a peer silent for the idle timeout is treated
// as gone. Writes never raise SIGPIPE. The socket is closed once, when the
// connection goes.
class ClientConnection {
public:
    ClientConnection(int socket, int wakeUp, std::chrono::milliseconds idleTimeout);
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Up to `bytes` bytes: how many came, 0 at the end of the data (also
    // after the idle timeout or a stop), -1 on an error.
    ssize_t read(void* into, std::size_t bytes);
    // One line by the line reader's rule (see HttpLine), read a byte at a
    // time so that nothing after the line is taken from the connection.
    HttpLine readLine(std::size_t size);
    // Writes all of `bytes`; a peer that is gone or stopped reading makes it
    // give up quietly.
    void write(const void* bytes, std::size_t count);

    // Ends the answer: shuts the sending side down, then reads away what the
    // browser still sends (at most a bounded amount, for a bounded time), so
    // that closing with unread request bytes does not reset the connection
    // before the browser has read the answer.
    void finish();

private:
    enum class Wait { ready, stopped, timedOut, failed };
    Wait waitFor(short events, std::chrono::milliseconds timeout) const;

    int m_socket;
    int m_wakeUp;
    std::chrono::milliseconds m_idleTimeout;
    bool m_failed { false };
};
