/*
 * Judges whether the machine has a network from the kernel's route tables, without sending
 * anything. ReadFromOs gathers the IPv4 and IPv6 tables and the flags of the interfaces they name;
 * RoutesReachNetwork then looks for one route that is up, doesn't reject traffic and leaves
 * through an interface that is up and not loopback. Reachable keeps the last answer for a while so
 * that repeated calls don't reread the files.
 */
#include "engine/platform/Reachability.h"

#include <cstdio>

namespace torvan {
namespace {

// Route flags of <linux/route.h>; the IPv6 table uses the same low bits.
constexpr unsigned long kRouteUp = 0x0001;
// Such a route exists to refuse traffic, so it is no way out even when it is marked up.
constexpr unsigned long kRouteReject = 0x0200;

// The results are views into `line`, so its text must outlive them. A run of blanks counts as one
// separator.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Takes bare digits without 0x, at most the sixteen that fit in 64 bits. `out` is untouched on
// failure.
bool ParseHex(std::string_view text, unsigned long& out) {
    if (text.empty() || text.size() > 16) return false;
    unsigned long v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * 16 + static_cast<unsigned long>(d);
    }
    out = v;
    return true;
}

// A name that isn't in the list counts as unusable, so an interface whose flags couldn't be read
// never makes the network reachable.
bool InterfaceUsable(std::string_view name, const std::vector<NetInterface>& interfaces) {
    if (name == "lo") return false;
    for (const NetInterface& i : interfaces)
        if (i.name == name) return (i.flags & kInterfaceUp) && !(i.flags & kInterfaceLoopback);
    return false;
}

template <class Visit>
void EachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    // A last line without a newline is still visited, and a final newline adds no empty line.
    // Blank lines in between are passed on, so visitors check the field count.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

#if defined(__linux__)
// Reads until nothing more comes, since files under /proc report a size of zero. A file that can't
// be opened gives the same empty string as an empty one.
std::string ReadWhole(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "re")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

// The interfaces the route tables name, each once; loopback's left out, it never counts.
std::vector<std::string> RoutedInterfaces(std::string_view v4, std::string_view v6) {
    std::vector<std::string> names;
    auto add = [&](std::string_view name) {
        // "Iface" is the IPv4 table's heading, not an interface.
        if (name.empty() || name == "lo" || name == "Iface") return;
        for (const auto& n : names)
            if (n == name) return;
        names.emplace_back(name);
    };
    EachLine(v4, [&](std::string_view line) {
        const auto f = Fields(line);
        if (!f.empty()) add(f[0]);
    });
    EachLine(v6, [&](std::string_view line) {
        const auto f = Fields(line);
        if (f.size() >= 10) add(f[9]);
    });
    return names;
}
#endif

}  // namespace

bool RoutesReachNetwork(std::string_view ipv4Routes, std::string_view ipv6Routes,
                        const std::vector<NetInterface>& interfaces) {
    bool found = false;
    auto usable = [&](std::string_view iface, std::string_view flagsText) {
        unsigned long flags = 0;
        if (!ParseHex(flagsText, flags)) return false;
        // Flags "0003" have the up bit and pass on to the interface check; "0201" is up but
        // rejecting, so it fails.
        return (flags & kRouteUp) && !(flags & kRouteReject) && InterfaceUsable(iface, interfaces);
    };
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    EachLine(ipv4Routes, [&](std::string_view line) {
        const auto f = Fields(line);
        if (!found && f.size() >= 4 && f[0] != "Iface" && usable(f[0], f[3])) found = true;
    });
    // destination prefix source prefix next-hop metric refcount use flags iface
    EachLine(ipv6Routes, [&](std::string_view line) {
        const auto f = Fields(line);
        if (!found && f.size() >= 10 && usable(f[9], f[8])) found = true;
    });
    return found;
}

bool Reachability::ReadFromOs() {
#if defined(__linux__)
    const std::string v4 = ReadWhole("/proc/net/route");
    const std::string v6 = ReadWhole("/proc/net/ipv6_route");
    // No /proc to read (a sandbox): can't tell, so don't hold the game's ads back.
    if (v4.empty() && v6.empty()) return true;
    // Only the interfaces that carry a route are looked up, each from its own small file.
    std::vector<NetInterface> interfaces;
    for (const std::string& name : RoutedInterfaces(v4, v6)) {
        // The name becomes part of a path below, so one that would lead to another directory is
        // skipped.
        if (name.find('/') != std::string::npos || name == "." || name == "..") continue;
        unsigned long flags = 0;
        std::string text = ReadWhole("/sys/class/net/" + name + "/flags");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        // The kernel writes these flags with a 0x prefix, which ParseHex would refuse.
        if (text.rfind("0x", 0) == 0) text.erase(0, 2);
        if (ParseHex(text, flags)) interfaces.push_back({name, static_cast<unsigned>(flags)});
    }
    return RoutesReachNetwork(v4, v6, interfaces);
#else
    return true;
#endif
}

bool Reachability::Reachable(double now) const {
    // With cacheSeconds_ at 5 and a reading taken at 10, a call at 14 reuses it and one at 15
    // reads again. The last test covers time running backwards, where the negative difference
    // would otherwise keep the old answer.
    if (!cached_ || now - readAt_ >= cacheSeconds_ || now < readAt_) {
        // With no read function set, the network is taken to be reachable.
        value_ = read_ ? read_() : true;
        readAt_ = now;
        cached_ = true;
        ++reads_;
    }
    return value_;
}

}  // namespace torvan
