#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class MainMenu;

/// Puts the outfit the player chose on the menu character whenever it comes on screen, so the
/// character on the main screen is the one dressed in the shop.
class DressedCharacter : public Component {
public:
    Ref<MainMenu> menu;

    void OnEnable() override;
};

}  // namespace torvan
