/*
 * Builds the launch screen as one canvas with two layers: a loading screen whose five slides are
 * drawn from plain shapes and sprites, and a privacy and consent screen that starts hidden. Texts,
 * the loading time and addresses come from two JSON configs, with built-in values where an entry
 * can't be used. The builders lay out objects and hand them to FirstTimeLoading and AdsPersonlize,
 * which take over from there; the consent buttons reach AdsPersonlize through a Ref. Captions and
 * slides are two parallel lists, so their order and length must agree.
 */
#include "game/ads/AdmobManager.h"
#include "game/scenes/StartUpScene.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "game/frontend/AdsPersonlize.h"
#include "game/frontend/FirstTimeLoading.h"
#include "game/menu/MenuNavigator.h"
#include "game/scenes/TripHudParts.h"

namespace torvan {
namespace {

using hud::Label;
using hud::Paint;
using hud::Placed;
using hud::Stretched;

// The number of built-in texts is also the number a config file must supply, so a slide added or
// removed in BuildStartUpScene needs the same change here.
struct StartUpConfig {
    float loadingTime = 10;
    // In the order of the slides: driving, fluids, hunting, camp, upgrade.
    std::vector<std::string> texts{
        "Drive the endless road toward the Border of Torvan",
        "Gasoline, engine oil and coolant keep the car alive",
        "Hunt wild animals: their meat keeps hunger away",
        "Pitch a camp at night and sleep until morning",
        "Earn cash on the road and upgrade your car",
    };
};

// Starts from the built-in values and replaces each on its own, so a bad loading time doesn't cost
// the texts, nor the other way round. A file that can't be loaded gives a warning; one whose top
// level isn't an object gives the built-in values without one.
StartUpConfig LoadStartUpConfig() {
    StartUpConfig c;
    auto loaded = Resources::LoadJson("config/startup");
    if (!loaded) {
        Log::Warning("config/startup not read (" + loaded.error() + "); using built-in values");
        return c;
    }
    const nlohmann::json& j = loaded.value();
    if (!j.is_object()) return c;
    std::string problem;
    if (!Resources::ReadNumber(j, "config/startup.json", "loadingTime", 0.5, 600, c.loadingTime, problem))
        Log::Warning(problem + "; using the default");
    if (auto it = j.find("loadingBarTexts"); it != j.end() && it->is_array()) {
        // Collected apart, so c.texts keeps the built-in ones until the count is known to fit.
        // Entries that aren't strings are dropped before counting: five entries with a number
        // among them leave four and are refused, while six with one number leave five and are
        // taken.
        std::vector<std::string> texts;
        for (const auto& t : *it)
            if (t.is_string()) texts.push_back(t.get<std::string>());
        // The slides are drawn here, one caption each: a list of another length is a typo.
        if (texts.size() == c.texts.size())
            c.texts = std::move(texts);
        else
            Log::Warning("config/startup.json: \"loadingBarTexts\" needs " + std::to_string(c.texts.size()) +
                         " texts; using the built-in ones");
    }
    return c;
}

// A child covering the part of its parent from (x0, y0) to (x1, y1), in fractions from the
// lower left.
GameObject* Area(Scene& scene, const char* name, GameObject* parent, float x0, float y0, float x1, float y1,
                 Color color, const char* sprite = "") {
    // The anchors carry the whole size: with sizeDelta and anchoredPosition at zero, the child's
    // edges lie on its anchors and follow the parent at any screen size. On a slide 1920 wide, a
    // piece from 0.42 to 0.58 runs from about 806 to 1114. A fraction above 1 reaches outside the
    // parent.
    GameObject* o = hud::UiObject(scene, name, parent);
    RectTransform* rt = hud::Rt(o);
    rt->anchorMin = Vector2(x0, y0);
    rt->anchorMax = Vector2(x1, y1);
    rt->sizeDelta = Vector2(0, 0);
    rt->anchoredPosition = Vector2(0, 0);
    Paint(o, color, sprite, false);
    return o;
}

constexpr Color kDaySky{0.55f, 0.75f, 0.95f, 1};
constexpr Color kNightSky{0.05f, 0.07f, 0.18f, 1};
constexpr Color kSand{0.86f, 0.72f, 0.48f, 1};
constexpr Color kGrass{0.3f, 0.5f, 0.25f, 1};
constexpr Color kAsphalt{0.22f, 0.22f, 0.24f, 1};
constexpr Color kLine{0.95f, 0.9f, 0.6f, 1};
constexpr Color kSun{1, 0.85f, 0.35f, 1};
constexpr Color kCarRed{0.8f, 0.15f, 0.12f, 1};

// The road running from the bottom edge toward the horizon at `horizon`.
void Road(Scene& scene, GameObject* slide, float horizon) {
    Area(scene, "Road", slide, 0.38f, 0, 0.62f, horizon, kAsphalt);
    for (int i = 0; i < 4; ++i) {
        // The dashes scale with the horizon. At 0.55 they start at 0.04, 0.162, 0.284 and 0.407
        // and are 0.055 long, so the last ends at 0.462, short of the road's end. With a horizon
        // below about 0.17 the fixed 0.04 would push the last dash past it.
        const float y = 0.04f + i * horizon / 4.5f;
        Area(scene, "RoadLine", slide, 0.495f, y, 0.505f, y + horizon / 10, kLine);
    }
}

void Tree(Scene& scene, GameObject* slide, float x, float y, float size) {
    Area(scene, "Trunk", slide, x - size * 0.08f, y, x + size * 0.08f, y + size * 0.9f, Color(0.4f, 0.26f, 0.14f, 1));
    Area(scene, "Crown", slide, x - size * 0.5f, y + size * 0.6f, x + size * 0.5f, y + size * 1.5f,
         Color(0.16f, 0.4f, 0.18f, 1), "circle");
}

// Five pictures of the trip, one for each thing the captions tell the player about.
GameObject* DrivingSlide(Scene& scene, GameObject* parent) {
    // The pieces are made from back to front, sky, sun, land, road and car, because a later
    // sibling is drawn over an earlier one.
    GameObject* s = Stretched(scene, "Slide1", parent);
    Paint(s, kDaySky, "", false);
    Area(scene, "Sun", s, 0.76f, 0.7f, 0.84f, 0.84f, kSun, "circle");
    Area(scene, "Desert", s, 0, 0, 1, 0.55f, kSand);
    Road(scene, s, 0.55f);
    // The four slides that show the car give it this same rectangle, so it keeps its place when
    // one of them follows another.
    Area(scene, "Car", s, 0.42f, 0.23f, 0.58f, 0.47f, kCarRed, "car");
    return s;
}

GameObject* FluidsSlide(Scene& scene, GameObject* parent) {
    GameObject* s = Stretched(scene, "Slide2", parent);
    Paint(s, kDaySky, "", false);
    Area(scene, "Desert", s, 0, 0, 1, 0.55f, kSand);
    Road(scene, s, 0.55f);
    GameObject* pump = Area(scene, "Pump", s, 0.14f, 0.2f, 0.26f, 0.62f, Color(0.85f, 0.2f, 0.15f, 1), "rounded");
    // A child of the pump, so its fractions are of the pump and not of the slide: 0.2 to 0.8 of a
    // pump lying between 0.14 and 0.26 comes to 0.164 to 0.236 of the slide. Moving the pump takes
    // the screen along.
    Area(scene, "PumpScreen", pump, 0.2f, 0.6f, 0.8f, 0.85f, Color(0.9f, 0.95f, 1, 1), "rounded");
    Area(scene, "Gasoline", s, 0.66f, 0.3f, 0.76f, 0.48f, Color(0.95f, 0.3f, 0.2f, 1), "fuel");
    Area(scene, "EngineOil", s, 0.77f, 0.3f, 0.85f, 0.48f, Color(0.95f, 0.75f, 0.2f, 1), "oil");
    Area(scene, "Coolant", s, 0.86f, 0.3f, 0.94f, 0.48f, Color(0.3f, 0.7f, 1, 1), "coolant");
    Area(scene, "Car", s, 0.42f, 0.23f, 0.58f, 0.47f, kCarRed, "car");
    return s;
}

GameObject* HuntingSlide(Scene& scene, GameObject* parent) {
    GameObject* s = Stretched(scene, "Slide3", parent);
    Paint(s, Color(0.6f, 0.8f, 0.9f, 1), "", false);
    Area(scene, "Forest", s, 0, 0, 1, 0.5f, kGrass);
    Tree(scene, s, 0.12f, 0.4f, 0.14f);
    Tree(scene, s, 0.3f, 0.45f, 0.1f);
    Tree(scene, s, 0.82f, 0.38f, 0.16f);
    GameObject* animal = Area(scene, "Animal", s, 0.5f, 0.22f, 0.66f, 0.36f, Color(0.45f, 0.3f, 0.18f, 1), "rounded");
    // Reaches past the body's right and upper edges on purpose (1.12 and 1.05 of the body), so the
    // head sticks out instead of lying inside the rounded box.
    Area(scene, "AnimalHead", animal, 0.82f, 0.55f, 1.12f, 1.05f, Color(0.45f, 0.3f, 0.18f, 1), "circle");
    // Made after the animal so that the crosshair lies over it; the two rectangles have to be
    // moved together.
    Area(scene, "Sight", s, 0.52f, 0.16f, 0.7f, 0.44f, Color(1, 1, 1, 0.9f), "crosshair");
    Area(scene, "Meat", s, 0.16f, 0.08f, 0.26f, 0.22f, Color(0.9f, 0.45f, 0.35f, 1), "food");
    return s;
}

GameObject* CampSlide(Scene& scene, GameObject* parent) {
    GameObject* s = Stretched(scene, "Slide4", parent);
    Paint(s, kNightSky, "", false);
    Area(scene, "Moon", s, 0.14f, 0.72f, 0.2f, 0.84f, Color(0.95f, 0.95f, 0.85f, 1), "circle");
    const float stars[][2] = {{0.3f, 0.9f}, {0.45f, 0.8f}, {0.6f, 0.92f}, {0.72f, 0.78f}, {0.88f, 0.88f}};
    for (const auto& star : stars)
        Area(scene, "Star", s, star[0], star[1], star[0] + 0.006f, star[1] + 0.01f, Color::white(), "circle");
    Area(scene, "Ground", s, 0, 0, 1, 0.55f, Color(0.1f, 0.16f, 0.1f, 1));
    Road(scene, s, 0.55f);
    GameObject* tent = Area(scene, "Tent", s, 0.66f, 0.14f, 0.88f, 0.36f, Color(0.2f, 0.45f, 0.8f, 1), "rounded");
    Area(scene, "TentDoor", tent, 0.4f, 0, 0.6f, 0.7f, Color(0.05f, 0.08f, 0.15f, 1), "rounded");
    Area(scene, "Campfire", s, 0.58f, 0.12f, 0.63f, 0.2f, Color(1, 0.55f, 0.15f, 1), "circle");
    // A darker red than kCarRed, to suit the night.
    Area(scene, "Car", s, 0.42f, 0.23f, 0.58f, 0.47f, Color(0.45f, 0.1f, 0.08f, 1), "car");
    return s;
}

GameObject* UpgradeSlide(Scene& scene, GameObject* parent) {
    GameObject* s = Stretched(scene, "Slide5", parent);
    Paint(s, Color(0.95f, 0.7f, 0.45f, 1), "", false);
    Area(scene, "Sunset", s, 0.44f, 0.36f, 0.56f, 0.56f, Color(1, 0.55f, 0.25f, 1), "circle");
    Area(scene, "Desert", s, 0, 0, 1, 0.55f, Color(0.8f, 0.58f, 0.38f, 1));
    Road(scene, s, 0.55f);
    // Cash and Xp mirror each other, both 0.12 from their side's edge and clear of the road, which
    // takes 0.38 to 0.62.
    Area(scene, "Cash", s, 0.12f, 0.5f, 0.26f, 0.72f, Color(0.4f, 0.85f, 0.4f, 1), "cash");
    Area(scene, "Xp", s, 0.74f, 0.5f, 0.88f, 0.72f, Color(1, 0.85f, 0.2f, 1), "xp");
    Area(scene, "Upgrade", s, 0.47f, 0.3f, 0.53f, 0.4f, Color::white(), "arrow_up");
    Area(scene, "Car", s, 0.42f, 0.23f, 0.58f, 0.47f, kCarRed, "car");
    return s;
}

struct ConsentConfig {
    std::string gameTitle = "TorvanRoad";
    bool isThisQuillon = true;
    std::string quillonPrivacyPolicyAddress = "https://quillon.example.com/privacy";
    std::string otherPrivacyPolicyAddress = "https://torvanroad.example.com/privacy";
};

// Works entry by entry like LoadStartUpConfig: one unusable value costs that value alone, and the
// rest of the file still counts.
ConsentConfig LoadConsentConfig() {
    ConsentConfig c;
    auto loaded = Resources::LoadJson("config/consent");
    if (!loaded) {
        Log::Warning("config/consent not read (" + loaded.error() + "); using built-in values");
        return c;
    }
    const nlohmann::json& j = loaded.value();
    if (!j.is_object()) return c;
    // A missing key keeps the built-in text silently. A key that is there but holds an empty text
    // or another type keeps it too, with a warning, so no empty title or address gets through to
    // the screen.
    auto text = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (it->is_string() && !it->get<std::string>().empty())
                out = it->get<std::string>();
            else
                Log::Warning(std::string("config/consent.json: \"") + key + "\" is not a text; using the default");
        }
    };
    text("gameTitle", c.gameTitle);
    text("quillonPrivacyPolicyAddress", c.quillonPrivacyPolicyAddress);
    text("otherPrivacyPolicyAddress", c.otherPrivacyPolicyAddress);
    if (auto it = j.find("IsThisQuillon"); it != j.end()) {
        // Takes true and false alone: 1 or the text "true" is refused with a warning and leaves
        // the built-in value.
        if (it->is_boolean())
            c.isThisQuillon = it->get<bool>();
        else
            Log::Warning("config/consent.json: \"IsThisQuillon\" is not true or false; using the default");
    }
    return c;
}

constexpr Color kChoiceCard{1, 1, 1, 0.08f};
constexpr Color kStarOff{0.45f, 0.45f, 0.5f, 1};
constexpr Color kLink{0.55f, 0.8f, 1, 1};

// One of the two answers: a card with its selection mark (a ring, filled while chosen), its name
// and a line saying what it means.
Button* ConsentChoice(Scene& scene, GameObject* panel, const char* name, float x, const char* title,
                      const char* detail, GameObject*& mark) {
    // The whole card is the button, so a press on the title or the detail counts as well as one on
    // the ring. The caller places the two cards at -300 and 300; at a width of 560 that leaves 40
    // between them.
    GameObject* card = Placed(scene, name, panel, Vector2(0.5f, 1), Vector2(x, -330), Vector2(560, 190));
    Paint(card, kChoiceCard, "rounded");
    auto* button = card->AddComponent<Button>();
    GameObject* ring = Placed(scene, (std::string(name) + "Ring").c_str(), card, Vector2(0, 0.5f), Vector2(40, 0),
                              Vector2(64, 64));
    Paint(ring, Color::white(), "ring", false)->outlineWidth = 6;
    // Handed back through the reference because the caller has to give it to AdsPersonlize and set
    // its first state; the ring round it stays visible either way.
    mark = Stretched(scene, (std::string(name) + "Mark").c_str(), ring, 14);
    Paint(mark, hud::kAccent, "circle", false);
    Label(Placed(scene, (std::string(name) + "Title").c_str(), card, Vector2(0, 1), Vector2(130, -30), Vector2(410, 60)),
          title, 38, TextAnchor::MiddleLeft, Color::white(), true);
    Label(Placed(scene, (std::string(name) + "Detail").c_str(), card, Vector2(0, 1), Vector2(130, -95), Vector2(410, 80)),
          detail, 28, TextAnchor::UpperLeft, Color(0.85f, 0.85f, 0.88f, 1));
    return button;
}

// The privacy and consent screen: the two answers with their marks and what each means, the
// continue button and the privacy-policy link; on later launches the rating panel; and the
// loading line shown on the way to the menu.
GameObject* MakeConsentScreen(Scene& scene, GameObject* canvas) {
    const ConsentConfig config = LoadConsentConfig();
    GameObject* screen = Stretched(scene, "PrivacyPolicyCanvas", canvas);
    Paint(screen, Color(0.05f, 0.06f, 0.08f, 0.96f));

    // The component sits one level below the screen, so its object can be hidden while the screen
    // and the loading line stay up.
    GameObject* root = Stretched(scene, "AdsPersonlize", screen);
    auto* consent = root->AddComponent<AdsPersonlize>();
    // Each listener below copies this Ref and tests it when pressed, so none of them holds a bare
    // pointer to the component.
    const Ref<AdsPersonlize> ref(consent);
    consent->gameTitle = config.gameTitle;
    consent->IsThisQuillon = config.isThisQuillon;
    consent->quillonPrivacyPolicyAddress = config.quillonPrivacyPolicyAddress;
    consent->otherPrivacyPolicyAddress = config.otherPrivacyPolicyAddress;
    auto* nav = root->AddComponent<MenuNavigator>();

    GameObject* panel = Placed(scene, "AdPanel", root, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(1300, 900));
    Paint(panel, hud::kNoticePanel, "rounded");
    Label(Placed(scene, "PrivacyTitle", panel, Vector2(0.5f, 1), Vector2(0, -40), Vector2(1200, 80)), "Your privacy", 60,
          TextAnchor::MiddleCenter, hud::kAccent, true);
    Label(Placed(scene, "PrivacyText", panel, Vector2(0.5f, 1), Vector2(0, -140), Vector2(1160, 170)),
          "Torvan Road is free to play because it shows ads. Choose whether the ads you see may be "
          "personalised using data about your device and how you play.",
          34, TextAnchor::UpperCenter, Color::white());
    GameObject* personalisedMark = nullptr;
    GameObject* unpersonalisedMark = nullptr;
    ConsentChoice(scene, panel, "PersonalisedChoice", -300, "Personalised ads", "Ads picked for your interests",
                  personalisedMark)
        ->onClick.AddListener([ref] {
            if (AdsPersonlize* c = ref.Get()) c->PersonalisedadsSet();
        });
    ConsentChoice(scene, panel, "UnpersonalisedChoice", 300, "Non-personalised ads", "Ads not based on your activity",
                  unpersonalisedMark)
        ->onClick.AddListener([ref] {
            if (AdsPersonlize* c = ref.Get()) c->UnPersonalisedadsSet();
        });
    consent->Personlisedbar = personalisedMark;
    consent->Unpersonlisedbar = unpersonalisedMark;
    // AcceptText and DeclineText share one place and size, so one of them has to be hidden
    // whenever the other shows, or they would print over each other.
    GameObject* accept = Placed(scene, "AcceptText", panel, Vector2(0.5f, 1), Vector2(0, -545), Vector2(1160, 100));
    Label(accept, "You agree that our ad partners may use data about your device and how you play to show you "
                  "ads that suit you.",
          30, TextAnchor::UpperCenter, Color(0.85f, 0.95f, 0.85f, 1));
    GameObject* decline = Placed(scene, "DeclineText", panel, Vector2(0.5f, 1), Vector2(0, -545), Vector2(1160, 100));
    Label(decline, "You will see ads that are not based on your activity. They may be less relevant to you.", 30,
          TextAnchor::UpperCenter, Color(1, 0.85f, 0.85f, 1));
    consent->AcceptText = accept;
    consent->DeclineText = decline;

    // Non-personalised is what the screen starts with and what continuing at once stores.
    Button* next = hud::MakeButton(scene, "ConsentContinue", panel, Vector2(0.5f, 0), Vector2(0, 120),
                                   Vector2(480, 110), "Continue", "", Color(1, 0, 0, 1));
    next->onClick.AddListener([ref] {
        if (AdsPersonlize* c = ref.Get()) c->Continue();
    });
    consent->continueBg = next->gameObject();
    // The mark and the text of the personalised answer go together: hiding both leaves the other
    // answer's pair showing. A change of the starting answer must switch both pairs.
    personalisedMark->SetActive(false);
    accept->SetActive(false);

    GameObject* link = Placed(scene, "PrivacyPolicyLink", panel, Vector2(0.5f, 0), Vector2(0, 35), Vector2(420, 60));
    // Fully transparent, so the label and the thin line under it are what the player sees, while
    // the button itself covers 420 by 60 and is easier to hit than the words.
    Paint(link, Color(0, 0, 0, 0), "", true);
    link->AddComponent<Button>()->onClick.AddListener([ref] {
        if (AdsPersonlize* c = ref.Get()) c->OnClickPrivacyPolicy();
    });
    Label(Stretched(scene, "PrivacyPolicyLinkLabel", link), "Privacy policy", 32, TextAnchor::MiddleCenter, kLink);
    Paint(Placed(scene, "PrivacyPolicyLinkLine", link, Vector2(0.5f, 0), Vector2(0, 6), Vector2(210, 3)), kLink, "",
          false);
    // Both this panel and the rating panel are made hidden and handed over, so neither shows
    // before AdsPersonlize picks one.
    panel->SetActive(false);
    consent->AdPanel = panel;

    GameObject* rate = Placed(scene, "RateUsPanel", root, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(1100, 560));
    Paint(rate, hud::kNoticePanel, "rounded");
    Label(Placed(scene, "RateUsTitle", rate, Vector2(0.5f, 1), Vector2(0, -40), Vector2(1000, 80)),
          "Enjoying Torvan Road?", 56, TextAnchor::MiddleCenter, hud::kAccent, true);
    Label(Placed(scene, "RateUsText", rate, Vector2(0.5f, 1), Vector2(0, -130), Vector2(1000, 60)),
          "Tap a star to rate the game", 34, TextAnchor::MiddleCenter, Color::white());
    for (int i = 0; i < 5; ++i) {
        const std::string name = "RateUsStar" + std::to_string(i + 1);
        // Centred on the middle star: i from 0 to 4 gives x of -340, -170, 0, 170 and 340, and at
        // a width of 150 the stars stay 20 apart.
        GameObject* star =
            Placed(scene, name.c_str(), rate, Vector2(0.5f, 1), Vector2((i - 2) * 170.0f, -215), Vector2(150, 150));
        Paint(star, kStarOff, "xp");
        auto* b = star->AddComponent<Button>();
        // A rating locks the stars: the ones given keep their full yellow while the thanks show.
        b->disabledColor = Color::white();
        // `i` is captured by value, so each star keeps its own number; the rating passed on is i +
        // 1, from 1 to 5.
        b->onClick.AddListener([ref, i] {
            if (AdsPersonlize* c = ref.Get()) c->RateUsPanel(i + 1);
        });
        // Stored from left to right, so index 0 is the one-star button.
        consent->rateUsSTarBtnz.emplace_back(b);
    }
    GameObject* thanks = Placed(scene, "ThankxForFeedBackText", rate, Vector2(0.5f, 0), Vector2(0, 50), Vector2(1000, 70));
    Label(thanks, "Thank you for your feedback!", 40, TextAnchor::MiddleCenter, hud::kAccent, true);
    thanks->SetActive(false);
    consent->thankxForFeedBackText = thanks;
    rate->SetActive(false);
    consent->rateUsPanel = rate;

    nav->screens.push_back({panel, nullptr});
    nav->screens.push_back({rate, nullptr});
    // Made after both panels, as their later sibling, so the ring is drawn over the button it
    // marks.
    GameObject* ring = Placed(scene, "ConsentFocusRing", root, Vector2(0, 0), Vector2(0, 0), Vector2(10, 10));
    Paint(ring, Color(1, 1, 1, 0.95f), "frame", false)->outlineWidth = 6;
    ring->SetActive(false);
    nav->focusRing = ring;

    // Outside the component's object, which Continue hides before this shows.
    GameObject* loading = Placed(scene, "ConsentLoadingBar", screen, Vector2(0.5f, 0), Vector2(0, 80), Vector2(700, 90));
    Paint(loading, Color(0, 0, 0, 0.6f), "rounded", false);
    Label(Stretched(scene, "ConsentLoadingText", loading), "Loading...", 40, TextAnchor::MiddleCenter, Color::white(),
          true);
    loading->SetActive(false);
    consent->loadingBar = loading;

    // Hidden last, once everything in it is built and wired; showing this one object brings up the
    // screen, with its inner parts in the states set above.
    screen->SetActive(false);
    return screen;
}

}  // namespace

// Builds the loading layer first and the consent layer after it. The loader component is made
// before the parts it needs, and its fields are filled as those parts come into being, so a new
// part has to be assigned here as well as created.
void BuildStartUpScene(Scene& scene) {
    const StartUpConfig config = LoadStartUpConfig();
    GameObject* canvas = scene.CreateGameObject("StartUpCanvas");
    canvas->AddComponent<Canvas>();

    GameObject* screen = Stretched(scene, "LoadingScreen", canvas);
    Paint(screen, Color(0.04f, 0.04f, 0.05f, 1));
    GameObject* slides = Stretched(scene, "Screenshots", screen);
    // The same order as StartUpConfig's texts: the slide at index i belongs to the caption at
    // index i.
    GameObject* (*const pictures[])(Scene&, GameObject*) = {DrivingSlide, FluidsSlide, HuntingSlide, CampSlide,
                                                            UpgradeSlide};

    GameObject* loaderObject = hud::UiObject(scene, "FirstTimeLoading", screen);
    auto* loader = loaderObject->AddComponent<FirstTimeLoading>();
    loader->loadingTime = config.loadingTime;
    loader->loadingBarTexts = config.texts;
    for (auto* picture : pictures) {
        GameObject* slide = picture(scene, slides);
        // Made hidden, so the five full-screen slides don't lie on top of each other before the
        // loader turns one on.
        slide->SetActive(false);
        loader->screenshots.emplace_back(slide);
    }

    // Comes after the slides in the same parent, so its dark band and the captions on it are drawn
    // over the pictures.
    GameObject* strip = Placed(scene, "LoadingStrip", screen, Vector2(0.5f, 0), Vector2(0, 0), Vector2(1920, 230));
    Paint(strip, Color(0, 0, 0, 0.6f), "", false);
    Label(Placed(scene, "LoadingTitle", strip, Vector2(0, 1), Vector2(60, -20), Vector2(700, 60)), "TORVAN ROAD", 44,
          TextAnchor::MiddleLeft, hud::kAccent, true);
    loader->loadingText = Label(Placed(scene, "LoadingText", strip, Vector2(0.5f, 1), Vector2(0, -80), Vector2(1600, 60)),
                                "", 38, TextAnchor::MiddleCenter, Color::white());
    GameObject* track = Placed(scene, "LoadingBarTrack", strip, Vector2(0.5f, 0), Vector2(0, 40), Vector2(1400, 34));
    // Half the track's height of 34, for round ends. The bar inside has the same radius, so the
    // two outlines match when it is full.
    Paint(track, Color(1, 1, 1, 0.15f), "rounded", false)->cornerRadius = 17;
    Image* bar = Paint(Stretched(scene, "LoadingBar", track), hud::kAccent, "rounded", false);
    bar->cornerRadius = 17;
    loader->loadingBar = bar;

    // Put under the canvas and not under the loading screen, so it doesn't vanish if that screen
    // is hidden; as the later sibling it is drawn over it.
    loader->privacyPolicyCanvas = MakeConsentScreen(scene, canvas);
    // The ads manager starts here and lives for the rest of the run.
    BuildAdmobManager(scene);
}

}  // namespace torvan
