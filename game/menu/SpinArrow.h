#pragma once
#include <string>

#include "engine/core/Component.h"

namespace torvan {

class Collider;

/// The wheel's pointer. Once armed (the wheel has stopped) the first segment its trigger touches
/// decides the prize: segments are named by their cash amounts.
class SpinArrow : public Component {
public:
    bool isSpin = false;

    void OnTriggerEnter(Collider* other) override { Touch(other); }
    void OnTriggerStay(Collider* other) override { Touch(other); }

    /// A segment's prize read from its name; false for a name that is not a whole number.
    static bool ReadPrize(const std::string& name, int& amount);

private:
    void Touch(Collider* other);
};

}  // namespace torvan
