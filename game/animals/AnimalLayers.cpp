/*
 * Names three physics layers, limits which layers two of them meet, and builds a ray mask that
 * leaves all three out.
 */
#include "game/animals/AnimalLayers.h"

#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

namespace torvan::animal_layers {

void Configure() {
    LayerMask::SetLayerName(Animal, "Animal");
    LayerMask::SetLayerName(HitZone, "HitZone");
    LayerMask::SetLayerName(Bite, "Bite");
    for (int layer = 0; layer < 32; ++layer) {
        Physics::IgnoreLayerCollision(HitZone, layer, layer != Bite);
        // True means ignored, so Bite keeps only HitZone and layer 0.
        Physics::IgnoreLayerCollision(Bite, layer, layer != HitZone && layer != 0);
    }
}

int GroundMask() { return Physics::DefaultRaycastLayers & ~((1 << Animal) | (1 << HitZone) | (1 << Bite)); }

}  // namespace torvan::animal_layers
