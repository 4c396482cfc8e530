/*
 * Watches for objects below the ground and sets them back on the stretch of road nearest to where
 * they fell. The car and the player are checked on each physics step, while loose items come in
 * through the static CatchLoose, which reaches the live component through current_. All three
 * paths take their z from OnTheRoad and finish in Tell, which counts, logs and shows the notice.
 */
#include "game/trip/FallRecovery.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/trip/CheckWrongDirection.h"
#include "game/trip/GameManager.h"
#include "game/trip/RoadBehind.h"

namespace torvan {
namespace {

constexpr float kClearOfEnds = 10;   // metres kept from either end of the road

// An inactive object never counts as fallen, and a height of exactly BELOW_GROUND does not either.
bool Fallen(const GameObject* o) {
    return o && o->activeInHierarchy() && o->transform()->position().y < FallRecovery::BELOW_GROUND;
}

// Clears the speed gathered in the fall, which would otherwise carry on from the new position.
void Still(GameObject* o) {
    if (auto* body = o->GetComponent<Rigidbody>()) {
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
    }
}

}  // namespace

float FallRecovery::OnTheRoad(float z) const {
    const GameManager* gm = GameManager::Instance.Get();
    const GameObject* rear = gm ? gm->PreviousPatch.Get() : nullptr;
    if (!rear) return z;
    const float rearZ = rear->transform()->position().z;
    const RoadBehind* b = behind.Get();
    // Without a RoadBehind, the road is taken to begin at the rear patch.
    const float back = b ? b->RoadBackZ() : rearZ;
    // Two patches lie ahead of the rear one's start.
    const float ahead = rearZ + 2.0f * static_cast<float>(GameManager::PATCH_Z_OFFSET);
    // With the back at 0 and patches 100 m long, z is held between 10 and 190, so 250 becomes 190.
    // std::clamp needs its low bound no higher than its high one, so the road must span at least
    // 20 m.
    return std::clamp(z, back + kClearOfEnds, ahead - kClearOfEnds);
}

void FallRecovery::Tell(const char* what) {
    ++recoveries;
    Log::Info(std::string(what) + " fell below the ground and was put back on the road");
    if (GameObject* n = notice.Get()) {
        // Shown again from the start, so a second fall is noticed as such.
        n->SetActive(false);
        n->SetActive(true);
    }
}

void FallRecovery::Awake() { current_ = this; }

void FallRecovery::FixedUpdate() {
    GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    if (GameObject* car = gm->PlayerCar.Get(); Fallen(car)) {
        Transform* t = car->transform();
        t->SetPosition(Vector3(laneX, 0.5f, OnTheRoad(t->position().z)));
        // Drops any roll or pitch from the fall, so the car lands upright and facing along +z.
        t->SetRotation(Quaternion::identity());
        Still(car);
        // The way back up is no distance driven.
        if (auto* recorder = car->GetComponent<CheckWrongDirection>()) recorder->ForgetLastPosition();
        Tell("The car");
    }
    if (GameObject* player = gm->Player.Get(); Fallen(player)) {
        Transform* t = player->transform();
        t->SetPosition(Vector3(roadsideX, standHeight + 0.05f, OnTheRoad(t->position().z)));
        Tell("The player");
    }
}

void FallRecovery::CatchLoose(GameObject* item) {
    // With no live component the item is left alone.
    FallRecovery* self = current_.Get();
    if (!self || !Fallen(item)) return;
    Transform* t = item->transform();
    t->SetPosition(Vector3(self->roadsideX, 0.5f, self->OnTheRoad(t->position().z)));
    Still(item);
    self->Tell(item->name.c_str());
}

}  // namespace torvan
