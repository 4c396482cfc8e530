#pragma once
#include <vector>

namespace torvan {

/// An automatic gearbox: it picks the forward gear from the engine speed the current gear gives,
/// and keeps the clutch open for a short moment after each shift so a bump in the road can't
/// make it hunt between two gears. Reverse and neutral are chosen by the driver's side
/// (VehicleController), never by the shift logic.
class Gearbox {
public:
    static constexpr int kReverse = -1;
    static constexpr int kNeutral = 0;

    /// Ratios of gears 1..N, engine turns per output-shaft turn.
    std::vector<float> forwardRatios{3.4f, 2.1f, 1.45f, 1.1f, 0.87f};
    float reverseRatio = 3.3f;
    /// Differential ratio, applied on top of every gear.
    float finalDrive = 3.9f;
    /// Engine rpm above which it goes up a gear.
    float upshiftRpm = 5400;
    /// Engine rpm below which it goes down a gear (when the lower gear stays under upshiftRpm).
    float downshiftRpm = 2600;
    /// Seconds the clutch stays open after a shift; no drive reaches the wheels meanwhile.
    float shiftTime = 0.25f;

    /// -1 reverse, 0 neutral, 1..N forward.
    int gear() const { return gear_; }
    int forwardGearCount() const { return static_cast<int>(forwardRatios.size()); }
    /// True while the clutch is open after a shift.
    bool shifting() const { return shiftTimer_ > 0; }

    /// Engine turns per wheel turn in `gear`, final drive included: negative in reverse, 0 in
    /// neutral or for a gear that does not exist.
    float TotalRatio(int gear) const;
    float TotalRatio() const { return TotalRatio(gear_); }

    /// Puts it in first unless it already is in a forward gear.
    void SelectForward();
    void SelectReverse();
    void SelectNeutral();

    /// One physics step: runs down the shift pause, then shifts up or down a forward gear by the
    /// engine speed that `wheelRpm` (driven wheels, either sign) gives in the current gear.
    void Update(float wheelRpm, float deltaTime);

private:
    void ShiftTo(int gear);

    int gear_ = 1;
    float shiftTimer_ = 0;
};

}  // namespace torvan
