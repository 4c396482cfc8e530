#pragma once
// Whether the machine could reach a network at all: some interface is up and holds a route that
// does not lead to the loopback device. That is all a phone's "reachable" means too: it says
// nothing of whether a server answers, only that asking one is not pointless.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

/// An interface as the OS lists it, with its IFF_* flags.
struct NetInterface {
    std::string name;
    unsigned flags = 0;
};

/// Interface flags, as <net/if.h> numbers them on Linux and the BSDs.
inline constexpr unsigned kInterfaceUp = 0x1;
inline constexpr unsigned kInterfaceLoopback = 0x8;

/// Reads the text of /proc/net/route (IPv4: a header, then one route a line, tab separated)
/// and of /proc/net/ipv6_route (no header, space separated, the interface last) and says whether
/// some route that is up and not a reject route leaves through an interface that is up and not
/// a loopback. An interface missing from `interfaces` counts as down; lines that do not parse
/// are skipped.
bool RoutesReachNetwork(std::string_view ipv4Routes, std::string_view ipv6Routes,
                        const std::vector<NetInterface>& interfaces);

/// The OS's answer, read at most once per `cacheSeconds` of the caller's clock, since a
/// network comes and goes far more slowly than frames do and reading it costs a few system calls.
/// Linux reads the two route tables and the flags of the interfaces they name (sysfs); other
/// platforms, and a Linux without /proc, answer reachable.
class Reachability {
public:
    using Reader = std::function<bool()>;
    /// `read` asks the OS (tests give their own).
    explicit Reachability(double cacheSeconds = 1.0, Reader read = ReadFromOs)
        : cacheSeconds_(cacheSeconds), read_(std::move(read)) {}
    /// `now` is any clock that does not go back (the engine's unscaled clock).
    bool Reachable(double now) const;
    /// How many times the OS was asked.
    int reads() const { return reads_; }

    /// Reads the OS now, bypassing the cache.
    static bool ReadFromOs();

private:
    double cacheSeconds_;
    Reader read_;
    mutable bool cached_ = false;
    mutable bool value_ = true;
    mutable double readAt_ = 0;
    mutable int reads_ = 0;
};

}  // namespace torvan
