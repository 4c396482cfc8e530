/*
 * Logs the failure's message first, then ends the program: at the assert in debug builds, at abort
 * under NDEBUG.
 */
#include "engine/core/Result.h"

#include <cassert>
#include <cstdlib>

#include "engine/core/Log.h"

namespace torvan::detail {

void ReadOfFailedResult(const std::string& error) {
    Log::Error("The value of a failed result was read; it failed with: " + error);
    assert(!"the value of a failed result was read");
    std::abort();
}

}  // namespace torvan::detail
