#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace torvan {

/// Keeps one button of a row in its selected look. A weapon row's first button stands for no
/// weapon, so the selected weapon's button is one further along.
class SelectedButton : public Component {
public:
    bool isNormal = false;
    bool isWeapon = false;
    std::vector<Ref<Button>> buttons;
    int index = 0;

    void SetIndex(int _index) { index = _index; }

    void OnEnable() override;
    void Update() override;
};

}  // namespace torvan
