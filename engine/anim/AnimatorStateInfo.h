#pragma once
#include <string>
#include <string_view>

namespace torvan {

/// Snapshot of the state a layer is in.
struct AnimatorStateInfo {
    std::string name;  ///< empty when the layer has no states
    std::string layerName;
    /// Whole part: completed loops; fraction: progress through the state. Held at 1 when a
    /// non-looping state has played through.
    float normalizedTime = 0;
    float length = 0;  ///< seconds at speed 1
    float speed = 1;
    bool loop = false;

    /// Matches the state's name or its "Layer.State" path.
    bool IsName(std::string_view n) const {
        if (name.empty()) return false;
        if (n == name) return true;
        return n.size() == layerName.size() + 1 + name.size() && n.starts_with(layerName) &&
               n[layerName.size()] == '.' && n.ends_with(name);
    }
};

}  // namespace torvan
