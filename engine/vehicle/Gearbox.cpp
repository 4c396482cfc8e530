/*
 * Holds the selected gear and one shift timer that every gear change restarts. Update either runs
 * that timer down or decides on a shift, never both in one step.
 */
#include "engine/vehicle/Gearbox.h"

#include <cmath>

namespace torvan {

float Gearbox::TotalRatio(int gear) const {
    if (gear == kReverse) return -reverseRatio * finalDrive;
    if (gear < 1 || gear > forwardGearCount()) return 0;
    return forwardRatios[static_cast<std::size_t>(gear - 1)] * finalDrive;
}

void Gearbox::SelectForward() {
    if (gear_ < 1) ShiftTo(1);
}

void Gearbox::SelectReverse() {
    if (gear_ != kReverse) ShiftTo(kReverse);
}

void Gearbox::SelectNeutral() {
    if (gear_ != kNeutral) ShiftTo(kNeutral);
}

void Gearbox::ShiftTo(int gear) {
    gear_ = gear;
    shiftTimer_ = shiftTime;
}

void Gearbox::Update(float wheelRpm, float deltaTime) {
    if (shiftTimer_ > 0) {
        shiftTimer_ -= deltaTime;
        // The pause is part of the shift: no second decision until the clutch is closed again.
        return;
    }
    if (gear_ < 1 || forwardRatios.empty()) return;
    const float wheel = std::fabs(wheelRpm);
    const float rpm = wheel * TotalRatio(gear_);
    // By default first gear multiplies by 13.26, so it shifts up above about 407 wheel rpm. Second
    // then turns the engine at about 3335 rpm, well above downshiftRpm, so it doesn't drop
    // straight back.
    if (rpm > upshiftRpm && gear_ < forwardGearCount()) {
        ShiftTo(gear_ + 1);
    } else if (rpm < downshiftRpm && gear_ > 1 && wheel * TotalRatio(gear_ - 1) < upshiftRpm) {
        ShiftTo(gear_ - 1);
    }
}

}  // namespace torvan
