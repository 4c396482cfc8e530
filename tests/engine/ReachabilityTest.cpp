/*
 * Checks how route tables and interface flags become a yes or no about the network, and how long
 * that answer is kept. RoutesReachNetwork works from text and a list passed in, so the first test
 * needs no real network. The second gives Reachability a lambda to ask and passes the time by
 * hand, so it needs no waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Reachability.h"

using namespace torvan;

namespace {

// Route tables as Linux prints them.
constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
constexpr const char* kEthDefault =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// The first row is up (its flags end in 1), so what rules it out is that lo is a loopback.
constexpr const char* kV6LoopbackOnly =
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000000 00000002 00000000 80200001       lo\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
constexpr const char* kV6Eth =
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n";
// Flags 00200200 hold the reject bit 0x200 and lack the up bit 0x1.
constexpr const char* kV6EthRejected =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200     eth0\n";

// Bit 0x1 means up and 0x8 loopback: 0x9 is both, while 0x1043 is up without loopback. The 0x1002
// used in a case below is down because bit 0x1 is missing.
const std::vector<NetInterface> kUp = {{"lo", 0x9}, {"eth0", 0x1043}};

TEST(ReachabilityTest, ANetworkNeedsAnUpRouteThroughAnUpInterfaceOtherThanLoopback) {
    // Route flags are hex: 0003 is up plus gateway, 0002 has lost the up bit, and 0201 is up but
    // rejecting.
    struct Case {
        const char* name;
        std::string v4, v6;
        std::vector<NetInterface> interfaces;
        bool reachable;
    } cases[] = {
        {"a default route on eth0", kEthDefault, kV6LoopbackOnly, kUp, true},
        {"a local route only, no gateway", std::string(kHeader) + "wlan0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         "", {{"wlan0", 0x1003}}, true},
        {"nothing but loopback", std::string(kHeader) + "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n",
         kV6LoopbackOnly, kUp, false},
        {"no routes at all", kHeader, "", kUp, false},
        {"eth0 routed but down", kEthDefault, "", {{"lo", 0x9}, {"eth0", 0x1002}}, false},
        {"eth0 routed but not listed", kEthDefault, "", {{"lo", 0x9}}, false},
        {"a loopback device under another name", kEthDefault, "", {{"eth0", 0x9}}, false},
        {"routes not up", std::string(kHeader) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", "",
         kUp, false},
        {"a reject route", std::string(kHeader) + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", "",
         kUp, false},
        {"IPv6 only", kHeader, std::string(kV6LoopbackOnly) + kV6Eth, kUp, true},
        {"IPv6 reject route on eth0", kHeader, kV6EthRejected, kUp, false},
        {"unreadable lines are skipped", std::string(kHeader) + "eth0 garbage\n\n\tzz\teth0\n" + "eth0\t0\t0\tXYZ\n",
         "eth0 1 2\n", kUp, false},
        {"CRLF lines still read", "Iface\tDestination\r\neth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\r\n", "", kUp,
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoutesReachNetwork(c.v4, c.v6, c.interfaces), c.reachable) << c.name;
}

TEST(ReachabilityTest, TheAnswerIsReadAtMostOncePerCachePeriod) {
    bool os = true;
    int asked = 0;
    Reachability r(1.0, [&] {
        ++asked;
        return os;
    });
    EXPECT_TRUE(r.Reachable(10.0));
    os = false;  // the cable is pulled
    EXPECT_TRUE(r.Reachable(10.5)) << "read again inside the period";
    EXPECT_TRUE(r.Reachable(10.99));
    EXPECT_EQ(asked, 1);
    // At 11.0 the age equals the period of 1.0, which already counts as expired; at 10.99 it did
    // not.
    EXPECT_FALSE(r.Reachable(11.0));
    EXPECT_EQ(asked, 2);
    os = true;
    // 3.0 - 11.0 is negative, so a bare test for an age below 1.0 would keep the old false.
    EXPECT_TRUE(r.Reachable(3.0)) << "a clock that went back (a new engine) is read afresh";
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(r.reads(), 3);
}

}  // namespace
