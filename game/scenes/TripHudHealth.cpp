/*
 * Builds a small panel with an icon and a horizontally filled bar each for the player and the car,
 * and keeps both bars current. The panel is built once and its fill images go to a component on
 * it, which reads both owners through the game manager in each update, so a change of health needs
 * no notification.
 */
#include "game/scenes/TripHudHealth.h"

#include "engine/math/Mathf.h"
#include "game/player/PlayerHealth.h"
#include "game/scenes/TripHudParts.h"
#include "game/trip/GameManager.h"

namespace torvan::hud {
namespace {

constexpr Color kHealthy{0.35f, 0.85f, 0.4f, 1};
constexpr Color kHurt{0.95f, 0.7f, 0.2f, 1};
constexpr Color kDying{0.95f, 0.25f, 0.2f, 1};

// Fills each bar with its owner's share of health left, turning amber below a half and red
// below a quarter, so a glance says how near the end is.
class HealthBars : public Component {
public:
    Ref<Image> playerBar;
    Ref<Image> carBar;

    void Update() override {
        const GameManager* gm = GameManager::Instance.Get();
        if (!gm) return;
        Show(gm->Player.Get(), playerBar.Get());
        Show(gm->PlayerCar.Get(), carBar.Get());
    }

private:
    static void Show(const GameObject* owner, Image* bar) {
        const auto* health = owner ? owner->GetComponent<PlayerHealth>() : nullptr;
        // An owner that is null or has no PlayerHealth leaves its bar as last drawn instead of
        // emptying it.
        if (!bar || !health) return;
        // A maximum of zero or less counts as an empty bar and is never divided by. A share of
        // exactly 0.5 is already amber, and one of exactly 0.25 already red.
        const float share = health->Health > 0 ? Mathf::Clamp01(health->CurrentHealth() / health->Health) : 0;
        bar->SetFillAmount(share);
        bar->color = share > 0.5f ? kHealthy : share > 0.25f ? kHurt : kDying;
    }
};

// Icon and bar span 46 + 98 = 144 units from `x`, so pairs at 14 and 172 leave 14 between them and
// 14 at the panel's right end.
Image* Bar(Scene& scene, GameObject* panel, const char* name, const char* icon, float x) {
    const std::string n(name);
    GameObject* symbol = Placed(scene, (n + "Icon").c_str(), panel, Vector2(0, 0.5f), Vector2(x, 0), Vector2(40, 40));
    Paint(symbol, Color::white(), icon, false);
    GameObject* back = Placed(scene, (n + "Back").c_str(), panel, Vector2(0, 0.5f), Vector2(x + 46, 0), Vector2(98, 22));
    Paint(back, Color(1, 1, 1, 0.15f), "rounded", false)->cornerRadius = 9;
    Image* fill = Paint(Stretched(scene, (n + "Fill").c_str(), back), kHealthy, "rounded", false);
    fill->cornerRadius = 9;
    fill->fillMethod = FillMethod::Horizontal;
    return fill;
}

}  // namespace

void MakeHealthBars(Scene& scene, GameObject* hud) {
    GameObject* panel = Placed(scene, "HealthPanel", hud, Vector2(0, 1), Vector2(300, -360), Vector2(330, 70));
    Paint(panel, kPanel, "rounded", false);
    // Among the gauges, under every panel and notice that opens over them.
    if (Transform* food = hud->transform()->Find("HungerPanel"))
        panel->transform()->SetSiblingIndex(food->GetSiblingIndex() + 1);
    auto* bars = panel->AddComponent<HealthBars>();
    bars->playerBar = Bar(scene, panel, "PlayerHealth", "heart", 14);
    bars->carBar = Bar(scene, panel, "CarHealth", "car", 172);
}

}  // namespace torvan::hud
