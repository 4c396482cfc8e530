/*
 * Kills an animal the car strikes fast enough: FixedUpdate saves the car's speed, and
 * OnCollisionEnter judges the hit by the higher of the saved and current values.
 */
#include "game/animals/DamageAnimal.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "game/animals/AnimalAI.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

namespace torvan {

namespace {

const CarController* Car(const Component& self) {
    if (const auto* own = self.GetComponent<CarController>()) return own;
    return GameManager::Dravo_CarController.Get();
}

}  // namespace

void DamageAnimal::FixedUpdate() {
    const CarController* car = Car(*this);
    speedBeforeStep_ = car ? car->speed() : 0;
}

void DamageAnimal::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject) return;
    auto* struck = collision.gameObject->GetComponent<AnimalAI>();
    if (!struck) return;
    // Set before the speed test, so a slow bump is recorded too.
    animal = struck;
    const CarController* car = Car(*this);
    // A hundredth of a km/h short still counts: 30 km/h set in m/s reads back as 29.99998.
    if (!car || std::max(speedBeforeStep_, car->speed()) < KILL_SPEED - 0.01f) return;
    // DieWithCar leaves AIState alone; without this the animal would keep walking until its
    // delayed switch-off.
    struck->AIState = EAIState::die;
    struck->DieWithCar();
}

}  // namespace torvan
