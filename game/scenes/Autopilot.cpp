#include "game/scenes/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/math/Mathf.h"
#include "game/trip/TutorialOverlay.h"

namespace torvan {

void Autopilot::Awake() { input_ = &InputSystem::Get().CreateSource<ScriptedInputSource>(); }

void Autopilot::OnDestroy() {
    if (input_) InputSystem::Get().RemoveSource(input_);
    input_ = nullptr;
}

void Autopilot::Update() {
    if (!input_) return;
    // A tutorial popup covers the screen: read it and move on, as a player would.
    if (TutorialOverlay* overlay = TutorialOverlay::Instance.Get(); overlay && overlay->IsShowing()) {
        if (overlay->ShowsNextButton())
            input_->PressUiButton("TutorialNext");
        else
            input_->PressUiButton("TutorialTarget");
    }
    // On foot beside the car: the get-in button is on screen, so press it.
    if (GameObject* getIn = GameObject::Find("EnterCarButton"); getIn && getIn->activeInHierarchy())
        input_->PressUiButton("EnterCar");
    if (!car_) {
        GameObject* found = GameObject::Find(carName);
        car_ = found ? found->transform() : nullptr;
        hasLast_ = false;
    }
    if (Transform* car = car_.Get()) Drive(car);
}

void Autopilot::Drive(Transform* car) {
    const Vector3 position = car->position();
    const float dt = Time::deltaTime();
    Vector3 velocity;
    if (hasLast_ && dt > 0) velocity = (position - lastPosition_) / dt;
    lastPosition_ = position;
    hasLast_ = true;
    const float speedKmh = velocity.magnitude() * 3.6f;
    maxSpeedSeen = std::max(maxSpeedSeen, speedKmh);
    maxLaneOffset = std::max(maxLaneOffset, std::abs(position.x));
    if (std::abs(position.x) > roadHalfWidth) leftRoad = true;

    // The road runs along +z. Steer to hold the lane: the heading error counts most, the drift
    // across the road damps the swing, and the offset pulls the car back in.
    const Vector3 forward = car->forward();
    const float heading = std::atan2(forward.x, forward.z);  // radians, positive: pointing right
    const float offset = position.x - laneX;
    const float drift = velocity.x;
    const float speedFactor = 1.0f / (1.0f + speedKmh / 40.0f);  // gentler hands at speed
    const float target = Mathf::Clamp(-(2.0f * heading + 0.25f * offset + 0.12f * drift) * speedFactor * 2.0f, -1, 1);
    // Hands move the wheel at a human pace, not in one frame.
    steer_ = Mathf::MoveTowards(steer_, target, 4.0f * dt);

    const bool facingBack = forward.z < 0.2f;
    const float throttle = facingBack ? 0.3f : 1.0f;
    input_->SetDriving(throttle, 0, steer_, false);
}

}  // namespace torvan
