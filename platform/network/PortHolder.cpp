// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/network/PortHolder.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

// The state /proc/net/tcp gives a listening socket.
constexpr std::string_view kListening = "0A";

// The kernel prints each address as the hexadecimal of its bytes read as one
// native word, so the text compares with our own address read the same way.
std::string kernelHex(const in_addr& address)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", unsigned(address.s_addr));
    return text;
}

// Whether a local address of /proc/net/tcp or tcp6 takes connections to
// `ours`: it is ours, every address, or (IPv6) ours mapped or every address.
bool listensFor(const std::string& local, const std::string& ours)
{
    static const std::string anyIPv4 = "00000000";
    static const std::string anyIPv6(32, '0');
    static const std::string mappedPrefix = "0000000000000000FFFF0000";
    return local == ours || local == anyIPv4 || local == anyIPv6 || local == mappedPrefix + ours;
}

// The inode of the socket listening for `ours` on `port` in one table.
std::optional<std::string> listeningInode(const char* table, const std::string& ours, uint16_t port)
{
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, user, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> user >> timeout >> inode))
            continue;
        const std::size_t colon = local.find(':');
        if (colon == std::string::npos || state != kListening)
            continue;
        if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port && listensFor(local.substr(0, colon), ours))
            return inode;
    }
    return std::nullopt;
}

// The process's id where `name` is one, 0 for the other entries of /proc.
int processId(const std::string& name)
{
    char* end = nullptr;
    const long id = std::strtol(name.c_str(), &end, 10);
    return end != name.c_str() && *end == '\0' ? int(id) : 0;
}

// The process that has `socket` ("socket:[inode]") among its descriptors.
std::optional<PortHolder> socketOwner(const std::string& socket)
{
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const int id = processId(process.path().filename().string());
        if (id <= 0)
            continue;
        std::error_code unreadable;
        for (const auto& descriptor : std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            if (std::filesystem::read_symlink(descriptor.path(), gone).string() != socket)
                continue;
            PortHolder holder { id, {} };
            std::getline(std::ifstream(process.path() / "comm"), holder.name);
            return holder;
        }
    }
    return std::nullopt;
}

}

std::optional<PortHolder> tcpPortHolder(const std::string& address, uint16_t port)
{
    in_addr parsed {};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return std::nullopt;
    const std::string ours = kernelHex(parsed);
    for (const char* table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        if (std::optional<std::string> inode = listeningInode(table, ours, port))
            return socketOwner("socket:[" + *inode + "]");
    }
    return std::nullopt;
}

}
