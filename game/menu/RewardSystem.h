#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/MainMenu.h"

namespace torvan {

/// The seven-day daily reward panel: one tile per day, a claim and an ad that doubles the claim.
/// The reward day itself is moved on by the menu's day check.
class RewardSystem : public Component {
public:
    std::vector<int> rewardPoints;     ///< cash per day index, seven entries
    std::vector<MenuSprite> rewards;   ///< the picture of each day's prize
    std::vector<Ref<GameObject>> rewardImage;  ///< tiles: an Image, a MenuPulse, a Text as second child
    Ref<GameObject> congratesPanel;
    Ref<Image> congratsImage;
    Ref<Text> congratesText;
    Ref<Button> claimButton;  ///< with a MenuPulse
    Ref<Button> x2Button;
    MenuSprite highlightSprite{"rounded", Color(0.45f, 0.8f, 0.45f, 1)};
    Ref<Text> coinsText;
    Ref<GameObject> players;

    void OnEnable() override;
    void Start() override;

    void Claim();
    void WatchAdToDoubleCoins();
    /// The ads manager's reward for "DoubleCoinsReward".
    void RewardDoubleCoins();

    /// The cash of the current reward day ("Day"), 0 when the table has no entry for it.
    int TodaysAmount() const;

private:
    void SetClaimButton();
};

}  // namespace torvan
