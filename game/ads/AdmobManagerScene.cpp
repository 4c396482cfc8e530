#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdmobManager.h"
#include "game/menu/MenuAds.h"
#include "game/scenes/TripHudParts.h"

namespace torvan {

namespace {

// Over every HUD and menu panel, under the ads themselves.
constexpr int kNoAdsSortingOrder = 29000;

void ReadUnits(AdmobManager& m) {
    auto loaded = Resources::LoadJson("config/ads");
    if (!loaded) return;  // the network has said so already
    const nlohmann::json& j = loaded.value();
    auto manager = j.find("manager");
    if (manager == j.end() || !manager->is_object()) return;
    auto text = [&](const char* key, std::string& out) {
        if (auto it = manager->find(key); it != manager->end() && it->is_string()) out = it->get<std::string>();
    };
    text("ANDROID_RewardedIdMy0", m.ANDROID_RewardedIdMy0);
    text("ANDROID_RewardedIdMy1", m.ANDROID_RewardedIdMy1);
    text("ANDROID_RewardedIdMy2", m.ANDROID_RewardedIdMy2);
    text("ANDROID_RewardedInterstitialId0", m.ANDROID_RewardedInterstitialId0);
    if (auto it = manager->find("testAds"); it != manager->end()) {
        if (it->is_boolean()) m.testAds = it->get<bool>();
        else Log::Warning("config/ads.json: \"testAds\" is not true or false; using false");
    }
}

GameObject* BuildNoAdsPanel(Scene& scene, GameObject* root) {
    using namespace hud;
    // The manager's own object is the panel's canvas: it has to be a root to outlive the scene.
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = kNoAdsSortingOrder;
    // The dimmed backdrop keeps taps off whatever lies behind the notice.
    GameObject* panel = Stretched(scene, "noAdsAvailable", root);
    Paint(panel, kDim);
    GameObject* card = Placed(scene, "NoAdsCard", panel, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(900, 360));
    Paint(card, kNoticePanel, "rounded");
    Label(Placed(scene, "NoAdsText", card, Vector2(0.5f, 1), Vector2(0, -40), Vector2(820, 160)), menu::kNoAdNotice,
          42, TextAnchor::MiddleCenter, Color::white(), true);
    Button* ok = MakeButton(scene, "NoAdsOk", card, Vector2(0.5f, 0), Vector2(0, 40), Vector2(300, 100), "OK", "");
    Ref<GameObject> panelRef(panel);
    ok->onClick.AddListener([panelRef] {
        if (GameObject* p = panelRef.Get()) p->SetActive(false);
    });
    panel->SetActive(false);
    return panel;
}

}  // namespace

AdmobManager* BuildAdmobManager(Scene& scene) {
    GameObject* root = scene.CreateGameObject("AdmobManager");
    auto* manager = root->AddComponent<AdmobManager>();
    ReadUnits(*manager);
    manager->noAdsAvailable = BuildNoAdsPanel(scene, root);
    return manager;
}

}  // namespace torvan
