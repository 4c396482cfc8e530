#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/DialogKeys.h"
#include "game/ads/AdmobManager.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuAds.h"
#include "game/scenes/TripHudParts.h"

namespace torvan {

namespace {

// Over every HUD and menu panel, under the ads themselves.
constexpr int kNoAdsSortingOrder = 29000;

// The no-ads notice answers Enter and Escape (the pad's B and Start) as its OK button, ahead of
// the game, so the key that dismisses it does not also pause the trip or leave a menu screen.
// Everything else, the pad's A (the jump) included, still reaches a game running behind it.
class NoticeKeys final : public Component {
public:
    Ref<Button> ok;

    void OnEnable() override {
        Ref<Button> button = ok;
        InputSystem::Get().AddFrontLayer(this, [button] {
            Button* b = button.Get();
            if (!b || !b->isActiveAndEnabled()) return false;
            InputSystem& input = InputSystem::Get();
            const bool enter = input.ConsumeButtonPress("TutorialNext");
            const bool back = input.ConsumeButtonPress("Pause") || input.ConsumeButtonPress("Interact");
            if (enter || back) b->Click();
            return false;
        });
        // The menu's navigators stand down meanwhile: Space would press a button beneath.
        UISystem::Get().DialogHasKeys(true);
    }
    void OnDisable() override {
        InputSystem::Get().RemoveFrontLayer(this);
        UISystem::Get().DialogHasKeys(false);
    }
};

void ReadUnits(AdmobManager& m) {
    auto loaded = Resources::LoadJson("config/ads");
    if (!loaded) return;  // the network has said so already
    const nlohmann::json& j = loaded.value();
    auto manager = j.find("manager");
    if (manager == j.end() || !manager->is_object()) return;
    auto text = [&](const char* key, std::string& out) {
        if (auto it = manager->find(key); it != manager->end() && it->is_string()) out = it->get<std::string>();
    };
    text("ANDROID_InterstitialId0", m.ANDROID_InterstitialId0);
    text("ANDROID_InterstitialId1", m.ANDROID_InterstitialId1);
    text("ANDROID_InterstitialId2", m.ANDROID_InterstitialId2);
    text("ANDROID_RewardedIdMy0", m.ANDROID_RewardedIdMy0);
    text("ANDROID_RewardedIdMy1", m.ANDROID_RewardedIdMy1);
    text("ANDROID_RewardedIdMy2", m.ANDROID_RewardedIdMy2);
    text("ANDROID_RewardedInterstitialId0", m.ANDROID_RewardedInterstitialId0);
    m.notificationText = ReadNotificationTexts(*manager);
    if (auto it = manager->find("testAds"); it != manager->end()) {
        if (it->is_boolean()) m.testAds = it->get<bool>();
        else Log::Warning("config/ads.json: \"testAds\" is not true or false; using false");
    }
}

// The rating prompt's store links and addresses; the ones the file leaves out stay empty, and
// an empty address is refused when opened, with a warning.
void ReadStoreLinks(AdmobManager& m) {
    auto loaded = Resources::LoadJson("config/ads");
    if (!loaded || !loaded.value().is_object()) return;
    const nlohmann::json& j = loaded.value();
    auto text = [](const nlohmann::json& o, const char* key, std::string& out) {
        if (auto it = o.find(key); it != o.end()) {
            if (it->is_string()) out = it->get<std::string>();
            else Log::Warning(std::string("config/ads.json: \"") + key + "\" is not a text; ignored");
        }
    };
    auto flag = [](const nlohmann::json& o, const char* key, bool& out) {
        if (auto it = o.find(key); it != o.end()) {
            if (it->is_boolean()) out = it->get<bool>();
            else Log::Warning(std::string("config/ads.json: \"") + key + "\" is not true or false; using false");
        }
    };
    if (auto manager = j.find("manager"); manager != j.end() && manager->is_object()) {
        flag(*manager, "isQuillon", m.isQuillon);
        flag(*manager, "isVendrelle", m.isVendrelle);
        text(*manager, "MoreGamesLink", m.MoreGamesLink);
    }
    if (auto store = j.find("store"); store != j.end() && store->is_object()) {
        text(*store, "appDetailsAddress", m.appDetailsAddress);
        text(*store, "packageName", m.packageName);
        text(*store, "quillonDeveloperPage", m.quillonDeveloperPage);
        text(*store, "vendrelleDeveloperPage", m.vendrelleDeveloperPage);
    }
}

// The rating panel on the manager's canvas: a question, five star buttons (each an unlit star
// under the lit one the manager shows), the thank-you text, and "Later" for a player who would
// rather not say. It takes the keyboard and pad while it is up.
GameObject* BuildReviewPanel(Scene& scene, GameObject* root, AdmobManager& m) {
    using namespace hud;
    GameObject* panel = Stretched(scene, "reviewPanel", root);
    Paint(panel, kDim);
    GameObject* card = Placed(scene, "ReviewCard", panel, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(960, 560));
    // Opaque: it comes up over whatever menu panel is open, which must not show through.
    PanelLook(scene, card, Color(kNoticePanel.r, kNoticePanel.g, kNoticePanel.b, 1));
    Label(Placed(scene, "ReviewTitle", card, Vector2(0.5f, 1), Vector2(0, -30), Vector2(880, 80)),
          "Enjoying the road?", 48, TextAnchor::MiddleCenter, Color::white(), true);
    Label(Placed(scene, "ReviewQuestion", card, Vector2(0.5f, 1), Vector2(0, -110), Vector2(880, 56)),
          "Tap a star to rate Torvan Road.", 34, TextAnchor::MiddleCenter, Color(1, 1, 1, 0.85f));
    auto* keys = panel->AddComponent<DialogKeys>();
    Ref<AdmobManager> manager(&m);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "ReviewStar" + std::to_string(i + 1);
        const float x = (static_cast<float>(i) - 2) * 150;
        GameObject* slot = Placed(scene, name.c_str(), card, Vector2(0.5f, 1), Vector2(x, -185), Vector2(130, 130));
        Paint(slot, kCard, "rounded");
        auto* button = slot->AddComponent<Button>();
        button->normalColor = Color(0.8f, 0.8f, 0.8f, 1);
        GameObject* unlit = Stretched(scene, (name + "Unlit").c_str(), slot, 12);
        Paint(unlit, Color(1, 1, 1, 0.3f), "xp", false);
        GameObject* lit = Stretched(scene, (name + "Lit").c_str(), slot, 12);
        Paint(lit, Color(0.98f, 0.76f, 0.18f, 1), "xp", false);
        lit->SetActive(false);
        m.starImage[static_cast<std::size_t>(i)] = lit;
        const int star = i + 1;
        button->onClick.AddListener([manager, star] {
            if (AdmobManager* a = manager.Get()) a->Stars(star);
        });
        keys->row.emplace_back(button);
    }
    GameObject* thanks = Placed(scene, "reviewPaneltext", card, Vector2(0.5f, 1), Vector2(0, -330), Vector2(880, 60));
    Label(thanks, "Thank you for your rating!", 36, TextAnchor::MiddleCenter, kAccent, true);
    thanks->SetActive(false);
    m.reviewPaneltext = thanks;
    Button* later = MakeButton(scene, "ReviewLater", card, Vector2(0.5f, 0), Vector2(0, 30), Vector2(300, 90), "Later",
                               "", kControl);
    Ref<GameObject> panelRef(panel);
    later->onClick.AddListener([panelRef] {
        if (GameObject* p = panelRef.Get()) p->SetActive(false);
    });
    keys->row.emplace_back(later);
    keys->cancel = later;
    keys->initialFocus = static_cast<int>(keys->row.size()) - 1;
    GameObject* ring = UiObject(scene, "ReviewFocus", card);
    Paint(ring, kAccent, "frame", false)->outlineWidth = 4;
    keys->ring = ring;
    panel->SetActive(false);
    return panel;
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
    panel->AddComponent<NoticeKeys>()->ok = ok;
    panel->SetActive(false);
    return panel;
}

// Said for the two seconds before an interstitial and the first second of it; the dimmed
// backdrop keeps taps off the pause panel the ad is about to cover.
GameObject* BuildLoadingAdvertPanel(Scene& scene, GameObject* root) {
    using namespace hud;
    GameObject* panel = Stretched(scene, "loadingAdvertPanel", root);
    Paint(panel, kDim);
    GameObject* card = Placed(scene, "LoadingAdvertCard", panel, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(760, 200));
    Paint(card, kNoticePanel, "rounded");
    Label(Placed(scene, "LoadingAdvertText", card, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(700, 140)),
          "Loading advertisement...", 46, TextAnchor::MiddleCenter, Color::white(), true);
    panel->SetActive(false);
    return panel;
}

class RewardedAdStage final : public Component {
public:
    void Update() override {
        AdmobManager* manager = AdmobManager::instance.Get();
        MainMenu* menu = MainMenu::instance.Get();
        if (!manager || !menu) return;
        for (int n = 0; n < 3; ++n) {
            const AdPtr& ad = manager->rewardedAd(n);
            if (!AdNetworkHost::Network().CanShow(ad.get())) continue;
            menu->WatchAdToGetCoins();
            Destroy(this);
            return;
        }
    }
};

}  // namespace

void StageRewardedAd(Scene& scene) { scene.CreateGameObject("RewardedAdStage")->AddComponent<RewardedAdStage>(); }

AdmobManager* BuildAdmobManager(Scene& scene) {
    GameObject* root = scene.CreateGameObject("AdmobManager");
    auto* manager = root->AddComponent<AdmobManager>();
    ReadUnits(*manager);
    manager->noAdsAvailable = BuildNoAdsPanel(scene, root);
    manager->loadingAdvertPanel = BuildLoadingAdvertPanel(scene, root);
    ReadStoreLinks(*manager);
    manager->reviewPanel = BuildReviewPanel(scene, root, *manager);
    root->AddComponent<ReviewOnMenuReturn>();
    manager->BuildBannerParts(scene, root);
    return manager;
}

}  // namespace torvan
