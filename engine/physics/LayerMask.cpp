/*
 * Translates between layer names and bit masks, using the name table of the current physics world.
 */
#include "engine/physics/LayerMask.h"

#include "engine/physics/PhysicsWorld.h"

namespace torvan {

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    const PhysicsWorld& world = PhysicsWorld::Current();
    int mask = 0;
    for (std::string_view name : layerNames) {
        const int layer = world.NameToLayer(name);
        // Unknown names give a negative index, which must not be shifted. Layers 4 and 5 give 16 |
        // 32 = 48.
        if (layer >= 0) mask |= 1 << layer;
    }
    return mask;
}

int LayerMask::NameToLayer(std::string_view layerName) {
    return PhysicsWorld::Current().NameToLayer(layerName);
}

std::string LayerMask::LayerToName(int layer) { return PhysicsWorld::Current().LayerToName(layer); }

void LayerMask::SetLayerName(int layer, std::string layerName) {
    PhysicsWorld::Current().SetLayerName(layer, std::move(layerName));
}

}  // namespace torvan
