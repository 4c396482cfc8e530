#pragma once
#include <cstdint>

namespace torvan {

/// What the machine the game runs on has.
class SystemInfo {
public:
    /// The machine's memory in megabytes, as the operating system reports it; 0 when it can't
    /// be read.
    static int64_t systemMemorySize();
};

}  // namespace torvan
