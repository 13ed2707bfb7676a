// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The machine's network interfaces as the upload server needs to see them:
// each address with what its interface is, so that the address a browser on
// the same network can reach is found.
namespace platform {

// Reachability flags of an address, by the bits of the phone's
// reachability service.
constexpr uint32_t reachabilityReachable = 2;
constexpr uint32_t reachabilityIsCellular = 262144;

// What the kernel tells of one interface: its flags and its sysfs entry
// (/sys/class/net/<name>).
struct InterfaceFacts {
    std::string name;
    bool up { false };
    bool running { false };
    bool loopback { false };
    // The sysfs entry links to a device: a network card, a Wi-Fi chip, a USB
    // adapter or modem. Bridges, veth pairs, tunnels, VPNs and other virtual
    // interfaces have none.
    bool hasDevice { false };
    // DEVTYPE from the entry's uevent: "wlan", "wwan", "bridge", "vlan", ...;
    // empty for plain Ethernet.
    std::string deviceType;
    // The link type (ARPHRD_*) from the entry's "type".
    int linkType { 0 };
};

struct InterfaceAddress {
    sockaddr_storage address {};
    InterfaceFacts facts;
};

// Reads an interface's sysfs entry under `sysfs` (/sys/class/net).
InterfaceFacts readInterfaceFacts(const std::string& name, unsigned int interfaceFlags,
                                  const std::filesystem::path& sysfs = "/sys/class/net");

// Reachable: up and running, not loopback, backed by a device and not a
// bridge. Cellular: a mobile-broadband interface.
uint32_t reachabilityFlags(const InterfaceFacts& facts);

// The interface addresses in the kernel's order (getifaddrs), entries
// without an address left out; nothing when the list cannot be had. These
// and the override: main thread.
std::optional<std::vector<InterfaceAddress>> interfaceAddresses();

// Replaces what interfaceAddresses() answers (tests); nothing goes back to
// the machine's own list.
void overrideInterfaceAddresses(std::optional<std::vector<InterfaceAddress>> addresses);
void useMachineInterfaceAddresses();

// An address as numeric text (dotted IPv4 or IPv6 text); empty when it
// cannot be converted.
std::string numericHost(const sockaddr_storage& address);
// A numeric IPv4 or IPv6 text as a socket address (tests and tools).
std::optional<sockaddr_storage> socketAddress(const std::string& numericText);

}
