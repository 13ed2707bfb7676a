// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/network/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

// Read and replaced on the main thread only.
struct Override {
    // Kept apart from addresses because an empty optional is an answer of its own: it stands for a
    // list that cannot be had.
    bool active { false };
    std::optional<std::vector<InterfaceAddress>> addresses;
};

Override& replaced()
{
    static Override instance;
    return instance;
}

// Empty when the file cannot be opened, which callers see the same way as an empty file.
std::string firstLine(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string ueventValue(const std::filesystem::path& path, std::string_view key)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // The length test makes sure there is a character after the key to look at. With key
        // DEVTYPE, the line DEVTYPE=wlan gives wlan, while a longer key that merely begins with
        // DEVTYPE is passed over.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
            return line.substr(key.size() + 1);
    }
    return {};
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of a shorter text, which then compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// Mobile broadband by the names its drivers give (wwan for MBIM and QMI
// modems, wwp.. by systemd's naming, rmnet and ccmni for phone-style
// modems, ppp for dial-up links) or by the kernel's own device type.
bool isCellular(const InterfaceFacts& facts)
{
    constexpr std::array<std::string_view, 6> prefixes { "wwan", "wwp", "rmnet", "ccmni", "ppp", "qmimux" };
    for (std::string_view prefix : prefixes) {
        if (startsWith(facts.name, prefix))
            return true;
    }
    // Reached when the name tells nothing, so a renamed modem is still recognised.
    return facts.deviceType == "wwan" || facts.linkType == ARPHRD_PPP;
}

}

InterfaceFacts readInterfaceFacts(const std::string& name, unsigned int interfaceFlags, const std::filesystem::path& sysfs)
{
    InterfaceFacts facts;
    facts.name = name;
    facts.up = (interfaceFlags & IFF_UP) != 0;
    facts.running = (interfaceFlags & IFF_RUNNING) != 0;
    facts.loopback = (interfaceFlags & IFF_LOOPBACK) != 0;
    std::filesystem::path entry = sysfs / name;
    std::error_code error;
    // With the error code, a failed lookup gives false instead of throwing.
    facts.hasDevice = std::filesystem::exists(entry / "device", error);
    facts.deviceType = ueventValue(entry / "uevent", "DEVTYPE");
    std::string type = firstLine(entry / "type");
    facts.linkType = type.empty() ? 0 : std::atoi(type.c_str());
    return facts;
}

uint32_t reachabilityFlags(const InterfaceFacts& facts)
{
    uint32_t flags = 0;
    // A bridge can be given a device link by some drivers; it is still a
    // switch inside the machine, not a way onto the network.
    bool realDevice = facts.hasDevice && facts.deviceType != "bridge";
    // The two bits are set independently. A running wwan0 with a device gets 2 + 262144 = 262146;
    // a ppp0 without a device link gets 262144 alone, so cellular does not imply reachable.
    if (facts.up && facts.running && !facts.loopback && realDevice)
        flags |= reachabilityReachable;
    if (isCellular(facts))
        flags |= reachabilityIsCellular;
    return flags;
}

std::optional<std::vector<InterfaceAddress>> interfaceAddresses()
{
    if (const Override& state = replaced(); state.active)
        return state.addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::nullopt;
    std::vector<InterfaceAddress> addresses;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs may leave this pointer null, and the family is read through it next.
        if (!entry->ifa_addr)
            continue;
        InterfaceAddress address;
        // The source is only as long as its family needs, so copying a whole sockaddr_storage
        // would read past it. IPv4 takes 16 bytes and IPv6 28; of other families the first 16 are
        // kept, enough for the family field, and the rest stays zero.
        std::size_t length = entry->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in)
            : entry->ifa_addr->sa_family == AF_INET6                ? sizeof(sockaddr_in6)
                                                                    : sizeof(sockaddr);
        std::memcpy(&address.address, entry->ifa_addr, length);
        // Read again for each address, so an interface with an IPv4 and an IPv6 address has its
        // sysfs entry read twice.
        address.facts = readInterfaceFacts(entry->ifa_name, entry->ifa_flags);
        addresses.push_back(std::move(address));
    }
    // The addresses and names were copied above, so the result does not point into the list.
    freeifaddrs(list);
    return addresses;
}

void overrideInterfaceAddresses(std::optional<std::vector<InterfaceAddress>> addresses)
{
    Override& state = replaced();
    state.active = true;
    state.addresses = std::move(addresses);
}

void useMachineInterfaceAddresses()
{
    Override& state = replaced();
    state.active = false;
    state.addresses.reset();
}

std::string numericHost(const sockaddr_storage& address)
{
    // getnameinfo wants the length that belongs to the family; 0 marks a family this function does
    // not convert.
    socklen_t length = address.ss_family == AF_INET ? sizeof(sockaddr_in)
        : address.ss_family == AF_INET6             ? sizeof(sockaddr_in6)
                                                    : 0;
    if (length == 0)
        return {};
    char text[100];
    // NI_NUMERICHOST keeps this from asking a name server. A link-local IPv6 address may carry its
    // scope, as in fe80::1%eth0.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return text;
}

// Tries IPv4, then IPv6; no text is valid as both. The port stays 0, and host names give nothing.
std::optional<sockaddr_storage> socketAddress(const std::string& numericText)
{
    sockaddr_storage address {};
    auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address);
    if (inet_pton(AF_INET, numericText.c_str(), &ipv4->sin_addr) == 1) {
        ipv4->sin_family = AF_INET;
        return address;
    }
    auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (inet_pton(AF_INET6, numericText.c_str(), &ipv6->sin6_addr) == 1) {
        ipv6->sin6_family = AF_INET6;
        return address;
    }
    return std::nullopt;
}

}
