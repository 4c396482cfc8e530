/*
 * Asks the Linux kernel for total RAM in whole megabytes.
 */
#include "engine/platform/SystemInfo.h"

#include <sys/sysinfo.h>

namespace torvan {

int64_t SystemInfo::systemMemorySize() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // totalram counts blocks of mem_unit bytes; widening first avoids 32-bit overflow.
    const auto bytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    return static_cast<int64_t>(bytes / (1024 * 1024));
}

}  // namespace torvan
