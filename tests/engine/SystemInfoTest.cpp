#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/SystemInfo.h"

using namespace torvan;

namespace {

// The memory size is the machine's, in megabytes: what the kernel tells /proc/meminfo in kB.
TEST(SystemInfoTest, MemorySizeIsTheMachinesInMegabytes) {
    std::ifstream meminfo("/proc/meminfo");
    ASSERT_TRUE(meminfo) << "no /proc/meminfo to compare with";
    std::string line;
    long long kilobytes = -1;
    while (std::getline(meminfo, line))
        if (line.rfind("MemTotal:", 0) == 0) std::istringstream(line.substr(9)) >> kilobytes;
    ASSERT_GT(kilobytes, 0);
    EXPECT_NEAR(static_cast<double>(SystemInfo::systemMemorySize()), kilobytes / 1024.0, 1.0);
}

}  // namespace
