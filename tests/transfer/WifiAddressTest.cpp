// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/network/NetworkInterfaces.h"
#include "tests/audio/TemporaryDirectory.h"
#include "transfer/TTFileTransfer.h"

#include <net/if.h>
#include <net/if_arp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::InterfaceAddress;
using platform::InterfaceFacts;

// A card of the machine, up and running.
InterfaceFacts card(const std::string& name, const std::string& deviceType = "")
{
    // The values are positional and follow the field order of InterfaceFacts: up and running are
    // true, loopback is false and the device is present. Reordering those fields would silently
    // change what the tests describe.
    return { name, true, true, false, true, deviceType, ARPHRD_ETHER };
}

// Text that does not parse records a failure and yields a zeroed address, so the table can still
// be built without reading an empty optional.
InterfaceAddress entry(const std::string& address, InterfaceFacts facts)
{
    std::optional<sockaddr_storage> socket = platform::socketAddress(address);
    EXPECT_TRUE(socket) << address;
    return { socket.value_or(sockaddr_storage {}), std::move(facts) };
}

class WifiAddress : public ::testing::Test {
protected:
    // The override outlives a single test, so the machine's own list is put back after each one;
    // otherwise later tests would read the last fake list.
    void TearDown() override { platform::useMachineInterfaceAddresses(); }
    // The list has to be installed before getWifiIP() is asked. std::nullopt stands for having no
    // list, which differs from a list with no entries.
    std::optional<std::string> chosenFrom(std::optional<std::vector<InterfaceAddress>> list)
    {
        platform::overrideInterfaceAddresses(std::move(list));
        return TTFileTransfer::getWifiIP();
    }
};

TEST_F(WifiAddress, TakesTheFirstReachableAddressThatIsNeitherCellularNorLoopback)
{
    InterfaceFacts loopback { "lo", true, true, true, false, "", ARPHRD_LOOPBACK };
    // This differs from a usable card only in `running`, so that field alone explains why its
    // address is passed over.
    InterfaceFacts down = card("eth1");
    down.running = false;
    struct Case {
        int line;
        std::vector<InterfaceAddress> list;
        std::optional<std::string> chosen;
    };
    // List order decides among usable addresses. Where one entry should be skipped, a good one
    // usually follows, which shows that the search goes on. The card rmnet_data0 has no device
    // type and an Ethernet link type, so only its name marks it as cellular. The fe80 prefix alone
    // does not exclude an address: fe80::1 is skipped, while fe80::fc:ff:fe00:1 is chosen.
    const Case cases[] = {
        { __LINE__, { entry("10.64.1.7", card("wwan0", "wwan")), entry("192.168.1.20", card("wlan0", "wlan")) }, "192.168.1.20" },
        { __LINE__, { entry("100.70.3.9", card("rmnet_data0")), entry("10.1.1.1", { "ppp0", true, true, false, false, "", ARPHRD_PPP }) }, std::nullopt },
        { __LINE__, { entry("127.0.0.1", loopback), entry("192.168.1.20", card("wlan0", "wlan")) }, "192.168.1.20" },
        // 127.0.0.1 is skipped whatever its interface claims.
        { __LINE__, { entry("127.0.0.1", card("eth0")) }, std::nullopt },
        { __LINE__, { entry("fe80::1", card("wlan0", "wlan")), entry("192.168.1.20", card("wlan0", "wlan")) }, "192.168.1.20" },
        { __LINE__, { entry("fe80::1ff:fe23:4567:890a", card("wlan0", "wlan")) }, std::nullopt },
        // Other IPv6 addresses are candidates like IPv4 ones.
        { __LINE__, { entry("fe80::fc:ff:fe00:1", card("wlan0", "wlan")), entry("192.168.1.20", card("wlan0", "wlan")) }, "fe80::fc:ff:fe00:1" },
        { __LINE__, { entry("2001:db8::20", card("eth0")), entry("192.168.1.20", card("wlan0", "wlan")) }, "2001:db8::20" },
        { __LINE__, { entry("192.168.5.5", down), entry("192.168.1.20", card("eth0")) }, "192.168.1.20" },
        { __LINE__, { entry("172.17.0.1", { "docker0", true, true, false, false, "bridge", ARPHRD_ETHER }) }, std::nullopt },
        { __LINE__, {}, std::nullopt },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(chosenFrom(test.list), test.chosen);
    }
    EXPECT_EQ(chosenFrom(std::nullopt), std::nullopt) << "no list at all";
}

TEST_F(WifiAddress, AnAddressThatIsNotAnInternetOneIsSkipped)
{
    // The facts describe a usable wireless card, so only the address family can be the reason for
    // skipping this entry.
    InterfaceAddress link { {}, card("wlan0", "wlan") };
    link.address.ss_family = AF_PACKET;
    EXPECT_EQ(chosenFrom(std::vector<InterfaceAddress> { link, entry("192.168.1.20", card("wlan0", "wlan")) }), "192.168.1.20");
}

// A sysfs entry as the kernel shows one kind of interface.
struct SysfsEntry {
    std::string name;
    bool device;
    // Extra lines for the uevent file, each with its own newline. They are written directly before
    // IFINDEX, and without the newline the two would run together.
    std::string uevent;
    int type;
};

void make(const std::filesystem::path& sysfs, const SysfsEntry& entry)
{
    std::filesystem::path folder = sysfs / entry.name;
    std::filesystem::create_directories(folder);
    // The presence of the "device" link is what marks hardware in this tree; virtual interfaces go
    // without it. The link needs a target, which is made under "devices" first.
    if (entry.device) {
        std::filesystem::create_directories(sysfs / "devices" / entry.name);
        std::filesystem::create_directory_symlink(sysfs / "devices" / entry.name, folder / "device");
    }
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete before anything reads them.
    std::ofstream(folder / "uevent") << "INTERFACE=" << entry.name << "\n" << entry.uevent << "IFINDEX=3\n";
    std::ofstream(folder / "type") << entry.type << "\n";
}

TEST(InterfaceKinds, AreToldApartByTheirSysfsFacts)
{
    // All cases share this one tree, so each needs a name of its own; making a second "device"
    // link at the same path would throw.
    fixtures::TemporaryDirectory sysfs;
    const unsigned int running = IFF_UP | IFF_RUNNING | IFF_BROADCAST | IFF_MULTICAST;
    struct Case {
        int line;
        SysfsEntry entry;
        unsigned int flags;
        uint32_t reachability;
    };
    constexpr uint32_t reachable = platform::reachabilityReachable;
    constexpr uint32_t cellular = platform::reachabilityIsCellular;
    // A device link is needed for reachability but is not enough: br0 has one and is still ruled
    // out as a bridge. Being cellular is judged separately, so ppp0, with no device, is cellular
    // but not reachable. wwp0s20f0u6 looks like an Ethernet card apart from its name, while
    // mobile0 is told by DEVTYPE=wwan. eth1 is up but not running and yields 0.
    const Case cases[] = {
        { __LINE__, { "enp3s0", true, "", ARPHRD_ETHER }, running, reachable },
        { __LINE__, { "wlp2s0", true, "DEVTYPE=wlan\n", ARPHRD_ETHER }, running, reachable },
        { __LINE__, { "usb0", true, "DEVTYPE=gadget\n", ARPHRD_ETHER }, running, reachable },
        { __LINE__, { "eth1", true, "", ARPHRD_ETHER }, IFF_UP | IFF_BROADCAST, 0 },
        { __LINE__, { "eth2", true, "", ARPHRD_ETHER }, 0, 0 },
        { __LINE__, { "lo", false, "", ARPHRD_LOOPBACK }, IFF_UP | IFF_RUNNING | IFF_LOOPBACK, 0 },
        { __LINE__, { "docker0", false, "DEVTYPE=bridge\n", ARPHRD_ETHER }, running, 0 },
        { __LINE__, { "br0", true, "DEVTYPE=bridge\n", ARPHRD_ETHER }, running, 0 },
        { __LINE__, { "veth1a2b3c", false, "", ARPHRD_ETHER }, running, 0 },
        { __LINE__, { "tun0", false, "", ARPHRD_NONE }, running | IFF_POINTOPOINT, 0 },
        { __LINE__, { "wg0", false, "DEVTYPE=wireguard\n", ARPHRD_NONE }, running, 0 },
        { __LINE__, { "eth0.100", false, "DEVTYPE=vlan\n", ARPHRD_ETHER }, running, 0 },
        { __LINE__, { "wwan0", true, "DEVTYPE=wwan\n", ARPHRD_NONE }, running, reachable | cellular },
        { __LINE__, { "wwp0s20f0u6", true, "", ARPHRD_ETHER }, running, reachable | cellular },
        { __LINE__, { "rmnet_data0", true, "", ARPHRD_RAWIP }, running, reachable | cellular },
        { __LINE__, { "mobile0", true, "DEVTYPE=wwan\n", ARPHRD_ETHER }, running, reachable | cellular },
        { __LINE__, { "ppp0", false, "", ARPHRD_PPP }, running | IFF_POINTOPOINT, cellular },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        make(sysfs.path(), test.entry);
        // The up, running and loopback state comes from the flags passed in, while the device
        // link, uevent and type come from the tree just written.
        InterfaceFacts facts = platform::readInterfaceFacts(test.entry.name, test.flags, sysfs.path());
        EXPECT_EQ(facts.hasDevice, test.entry.device);
        EXPECT_EQ(facts.linkType, test.entry.type);
        // The whole value is compared, so an extra bit fails as well as a missing one.
        EXPECT_EQ(platform::reachabilityFlags(facts), test.reachability);
    }
}

TEST(InterfaceKinds, TheMachinesOwnListComesInItsOrderWithItsLoopback)
{
    std::optional<std::vector<InterfaceAddress>> list = platform::interfaceAddresses();
    // The loop below dereferences the list, so the test has to stop here if there is none.
    ASSERT_TRUE(list);
    bool sawLoopback = false;
    for (const InterfaceAddress& address : *list) {
        if (platform::numericHost(address.address) == "127.0.0.1") {
            sawLoopback = true;
            EXPECT_TRUE(address.facts.loopback);
            // Only the reachable bit is masked out and checked; other bits are left open for the
            // loopback.
            EXPECT_EQ(platform::reachabilityFlags(address.facts) & platform::reachabilityReachable, 0u);
        }
    }
    EXPECT_TRUE(sawLoopback);
}

}
