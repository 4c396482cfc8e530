#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Text.h"

namespace torvan {

/// A flying cash or experience amount. It shows its signed amount when enabled and flies to the
/// cash display, where the CashUpdater books it into the profile.
class Cash : public Component {
public:
    int Amount = 0;
    bool isCash = true;  ///< false: experience points
    Ref<Text> amountText;
    float flightSeconds = 0.8f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// The amounts in flight, so the landing zone need not search the scene each frame.
    static const std::vector<Ref<Cash>>& Flying() { return flying_; }

private:
    static inline std::vector<Ref<Cash>> flying_;
    Vector2 from_;
    Vector2 startCenter_;
    float t_ = 0;
};

/// The landing zone at the cash display: an amount that reaches it changes the profile.
class CashUpdater : public Component {
public:
    /// The trip's landing zone, which flying amounts head for.
    static inline Ref<torvan::CashUpdater> Current;

    void Awake() override { Current = this; }
    void Update() override;
    /// What an amount does on landing: books it and sends the item back to the pool.
    void OnAmountArrived(Cash* item);

private:
    std::vector<Ref<Cash>> landing_;
};

}  // namespace torvan
