#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace torvan {

/// A set of layers (bit n = layer n, 0..31), as query filters and scene fields hold them. The
/// layer names live with the current engine's physics world: 0 "Default", 1 "TransparentFX",
/// 2 "Ignore Raycast", 4 "Water", 5 "UI"; the game names the rest with SetLayerName.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }

    /// Bits of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> layerNames);
    template <class... Names>
    static int GetMask(const Names&... layerNames) {
        return GetMask(std::initializer_list<std::string_view>{std::string_view(layerNames)...});
    }
    /// The layer index with this exact name, or -1.
    static int NameToLayer(std::string_view layerName);
    /// The layer's name, or "" when it has none or is out of range.
    static std::string LayerToName(int layer);
    /// Names a layer (0..31) for this engine.
    static void SetLayerName(int layer, std::string layerName);
};

}  // namespace torvan
