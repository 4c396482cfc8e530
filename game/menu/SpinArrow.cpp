/*
 * Turns trigger contacts into a prize: Touch reads the segment's name and hands the amount to the
 * wheel.
 */
#include "game/menu/SpinArrow.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/menu/SpinWheel.h"

namespace torvan {

bool SpinArrow::ReadPrize(const std::string& name, int& amount) {
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data(), end, amount);
    // Parsing stops at the first unusable character, so "50x" yields 50 but leaves ptr short of
    // the end and is refused.
    return !name.empty() && ec == std::errc() && ptr == end;
}

void SpinArrow::Touch(Collider* other) {
    if (!isSpin || !other) return;
    int amount = 0;
    if (!ReadPrize(other->gameObject()->name, amount)) {
        // Not a prize segment (the rim, the hub): keep waiting for one.
        return;
    }
    // Disarmed before reporting, so further contacts at the same stop pay nothing.
    isSpin = false;
    if (SpinWheel* wheel = FindObjectOfType<SpinWheel>()) wheel->SpinWheelCheck(amount);
}

}  // namespace torvan
