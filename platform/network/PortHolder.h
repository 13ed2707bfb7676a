// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Who keeps a TCP port, as the kernel tells it in /proc: when a server
// cannot listen because the port is taken, a person can be told which
// program to close.
namespace platform {

struct PortHolder {
    int processId { 0 };
    // The program's name as the kernel keeps it (at most 15 characters).
    std::string name;
};

// The process listening on `port` of the IPv4 `address` (numeric text), or
// on every address; nothing where the system does not say, as for another
// user's process or where /proc is not mounted.
std::optional<PortHolder> tcpPortHolder(const std::string& address, uint16_t port);

}
