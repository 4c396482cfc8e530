// The trip HUD's layout and legibility, in the real trip scene: no two elements of a layer lie on
// each other and none runs off the screen, at every window size and in every HUD state; nothing is
// drawn outside the named regions; every text reads at 4.5:1 against its panel over any sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteShape.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/hud/GUIManager.h"
#include "game/hud/HudRegion.h"
#include "game/hud/QuestPanel.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"
#include "game/trip/TutorialOverlay.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

struct WindowSize {
    int width, height;
};
// From the smallest window the game supports to a 4K screen, through the shapes people have:
// 4:3, 16:9, 5:4, 16:10, ultra-wide.
constexpr WindowSize kSizes[] = {{800, 600},   {1024, 768},  {1280, 720},  {1280, 1024}, {1366, 768},
                                 {1440, 900},  {1920, 1080}, {2560, 1080}, {2560, 1440}, {3440, 1440},
                                 {3840, 2160}};

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s << "(" << std::lround(r.xMin()) << ".." << std::lround(r.xMax()) << " x " << std::lround(r.yMin()) << ".."
      << std::lround(r.yMax()) << ")";
    return s.str();
}

Rect Union(const Rect& a, const Rect& b) {
    return Rect::MinMax(std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin()), std::max(a.xMax(), b.xMax()),
                        std::max(a.yMax(), b.yMax()));
}

// More than a hair in both directions: edges that touch are not an overlap.
bool Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return w > 0.5f && h > 0.5f;
}

bool Drawn(const UiDrawItem& item) {
    if (item.color.a <= 0.01f || item.rect.width <= 0 || item.rect.height <= 0) return false;
    if (const auto* t = dynamic_cast<const Text*>(item.graphic)) return !t->text.empty();
    if (const auto* i = dynamic_cast<const Image*>(item.graphic)) return i->fillAmount() > 0;
    return true;
}

Rect ToScreen(const UiDrawItem& item) {
    const float s = item.canvas->scaleFactor();
    return Rect(item.rect.x * s, item.rect.y * s, item.rect.width * s, item.rect.height * s);
}

// One thing the player sees as a unit: a visible child of a region, with everything under it.
struct Element {
    std::string name;
    std::string region;
    HudRegion::Layer layer = HudRegion::Layer::Hud;
    Rect screen;
    bool seeThrough = false;
};

struct Layout {
    std::vector<Element> elements;
    std::vector<std::string> strays;  // graphics drawn outside every region
};

// The element a graphic belongs to: the nearest object at or above it whose parent is a region.
// Graphics on a region object itself are that region's backdrop (the modal shade).
bool ElementOf(const GameObject* object, const GameObject*& element, const HudRegion*& region) {
    for (const Transform* t = object->transform(); t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        if (o->GetComponent<HudRegion>()) {
            element = nullptr;
            region = o->GetComponent<HudRegion>();
            return true;
        }
        const Transform* parent = t->parent();
        if (const HudRegion* r = parent ? parent->gameObject()->GetComponent<HudRegion>() : nullptr) {
            element = o;
            region = r;
            return true;
        }
    }
    return false;
}

Layout CollectLayout() {
    Layout layout;
    std::vector<const GameObject*> owners;
    for (const UiDrawItem& item : UISystem::Get().CollectDrawItems()) {
        if (!Drawn(item)) continue;
        const GameObject* element = nullptr;
        const HudRegion* region = nullptr;
        if (!ElementOf(item.graphic->gameObject(), element, region)) {
            layout.strays.push_back(item.graphic->gameObject()->name);
            continue;
        }
        if (!element) continue;
        const Rect screen = ToScreen(item);
        const auto at = std::find(owners.begin(), owners.end(), element);
        if (at == owners.end()) {
            owners.push_back(element);
            layout.elements.push_back(
                Element{element->name, region->gameObject()->name, region->layer, screen, region->seeThrough});
        } else {
            Element& e = layout.elements[static_cast<std::size_t>(at - owners.begin())];
            e.screen = Union(e.screen, screen);
        }
    }
    return layout;
}

// Where the item in the player's hands shows on screen: it is part of what the HUD must not cover.
bool CarriedItemOnScreen(Rect& out) {
    const PickableHandler* item = GameManager::PickableHandler.Get();
    const Camera* camera = Camera::main();
    if (!item || !camera || !item->gameObject()->activeInHierarchy() || !item->IsPicked()) return false;
    bool any = false;
    for (const MeshRenderer* r : item->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        const Bounds b = r->bounds();
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 p(corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                            corner & 4 ? b.max().z : b.min().z);
            const Vector3 s = camera->WorldToScreenPoint(p);
            if (s.z <= 0) continue;
            const Rect dot(s.x, s.y, 0, 0);
            out = any ? Union(out, dot) : dot;
            any = true;
        }
    }
    return any;
}

// What is wrong with the layout on screen now, one line each.
std::vector<std::string> LayoutFaults(const WindowSize& size) {
    std::vector<std::string> faults;
    Layout layout = CollectLayout();
    for (const std::string& stray : layout.strays)
        faults.push_back(stray + " is drawn outside every region of the HUD");
    Rect carried;
    if (CarriedItemOnScreen(carried))
        layout.elements.push_back(Element{"the item in the hands", "the view", HudRegion::Layer::Hud, carried});
    const Rect screen(0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
    for (std::size_t i = 0; i < layout.elements.size(); ++i) {
        const Element& a = layout.elements[i];
        if (a.layer == HudRegion::Layer::Effects) continue;
        if (a.region != "the view" && (a.screen.xMin() < -0.5f || a.screen.yMin() < -0.5f ||
                                       a.screen.xMax() > screen.xMax() + 0.5f || a.screen.yMax() > screen.yMax() + 0.5f))
            faults.push_back(a.region + ": " + a.name + " runs off the screen " + Describe(a.screen));
        for (std::size_t j = i + 1; j < layout.elements.size(); ++j) {
            const Element& b = layout.elements[j];
            if (b.layer != a.layer || !Overlap(a.screen, b.screen)) continue;
            // See-through controls may lie over the item in the hands, never over each other.
            if ((a.region == "the view" && b.seeThrough) || (b.region == "the view" && a.seeThrough)) continue;
            faults.push_back(a.region + ": " + a.name + " " + Describe(a.screen) + " overlaps " + b.region + ": " +
                             b.name + " " + Describe(b.screen));
        }
    }
    return faults;
}

// --- Legibility ---------------------------------------------------------------------------------

// WCAG's relative luminance of an sRGB colour.
double Luminance(const Color& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double ContrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// `top` laid over an opaque `under`, blended as the UI drawer's framebuffer blends: in sRGB values.
Color Over(const Color& top, const Color& under) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return Color(top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1);
}

// Outlines and icons leave most of their rectangle clear: only filled shapes are a backdrop.
bool FillsItsRect(const UiDrawItem& item) {
    const auto* image = dynamic_cast<const Image*>(item.graphic);
    if (!image) return false;
    const SpriteShape shape = SpriteShapeOf(image->sprite);
    return shape == SpriteShape::Rect || shape == SpriteShape::Rounded;
}

bool Holds(const Rect& outer, const Rect& inner) {
    return outer.xMin() <= inner.xMin() + 0.5f && outer.yMin() <= inner.yMin() + 0.5f &&
           outer.xMax() >= inner.xMax() - 0.5f && outer.yMax() >= inner.yMax() - 0.5f;
}

struct TextOnScreen {
    std::string name;
    std::string text;
    double worst = 0;  // the lowest contrast over any sky
};

// Every text on screen and how it reads against what is drawn under it (every graphic before it
// whose rectangle holds the text's), over the brightest and the darkest sky. Every sky lies in
// between, and so does its backdrop's luminance: a text whose luminance falls inside that span
// matches some sky exactly.
std::vector<TextOnScreen> TextContrasts() {
    std::vector<TextOnScreen> out;
    const std::vector<UiDrawItem> items = UISystem::Get().CollectDrawItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto* text = dynamic_cast<const Text*>(items[i].graphic);
        if (!text || !Drawn(items[i])) continue;
        const GameObject* element = nullptr;
        const HudRegion* region = nullptr;
        // Flying amounts cross the view for a moment; they have no panel to read against.
        if (ElementOf(text->gameObject(), element, region) && region->layer == HudRegion::Layer::Effects) continue;
        const Rect at = ToScreen(items[i]);
        double luminance[2][2];  // [sky][text, backdrop]
        for (int sky = 0; sky < 2; ++sky) {
            Color back = sky ? Color::white() : Color::black();
            for (std::size_t j = 0; j < i; ++j)
                if (FillsItsRect(items[j]) && Drawn(items[j]) && Holds(ToScreen(items[j]), at))
                    back = Over(items[j].color, back);
            luminance[sky][0] = Luminance(Over(items[i].color, back));
            luminance[sky][1] = Luminance(back);
        }
        const bool crosses = (luminance[0][0] - luminance[0][1]) * (luminance[1][0] - luminance[1][1]) <= 0;
        const double worst = crosses ? 1.0
                                     : std::min(ContrastRatio(luminance[0][0], luminance[0][1]),
                                                ContrastRatio(luminance[1][0], luminance[1][1]));
        out.push_back(TextOnScreen{text->gameObject()->name, text->text, worst});
    }
    return out;
}

// The real trip scene with its HUD, headless, past the trips that start tutorials on their own.
class HudFixture : public ::testing::Test {
public:
    void SetUp() override {
        GameData::Instance()->SetTutorialNumber(10);
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        hud = GUIManager::Instance.Get();
        ASSERT_NE(hud, nullptr);
        gm = GameManager::Instance.Get();
        car = GameManager::Dravo_CarController.Get();
        ASSERT_NE(car, nullptr);
        engine.Frame();
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        RenderSystem::Get().SetScreenSize(1920, 1080);
    }

    static GameObject* Named(const char* name) {
        GameObject* o = GameObject::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    void Touch() { UISystem::Get().SetTouchControlsVisible(true); }
    void Drive() { torvan::testing::TakeTheWheel(engine, *input); }
    void Carry(GameObject* itemTemplate) {
        ASSERT_NE(itemTemplate, nullptr);
        PickableHandler* item = hud->InstantiatePickable(itemTemplate);
        ASSERT_NE(item, nullptr);
        item->SetIsPicked(true);
        engine.Simulate(0.2);
        ASSERT_TRUE(hud->dropBtn->activeInHierarchy()) << "carrying shows the drop button";
    }
    void ShowTutorial(const char* name, int page) {
        TutorialOverlay::SetSkippable(true);
        TutorialOverlay::Start(name);
        for (int i = 0; i < page; ++i) TutorialOverlay::Instance->Next();
        ASSERT_TRUE(TutorialOverlay::Instance->IsShowing());
        engine.Simulate(0.5);  // faded in
    }
    void Pause() {
        hud->TogglePause();
        engine.Frame();
        ASSERT_TRUE(hud->pausePanel->activeInHierarchy());
    }
    void OpenShop() {
        hud->OpenShop();
        engine.Simulate(0.5);
    }
    // Everything that might show on foot at once: carrying at the trunk beside the driver's door,
    // a weapon bought, a notice up and the save folder failing.
    void Crowd() {
        Carry(gm->GasolineTemplate.Get());
        hud->interactBtn->SetActive(true);
        hud->fireBtn->SetActive(true);
        hud->notEnoughCash->SetActive(true);
        if (GameObject* save = GameObject::Find("Banner")->transform()->Find("SaveProblem")->gameObject())
            save->SetActive(true);
        engine.Frame();
        ASSERT_TRUE(hud->enterCarBtn->activeInHierarchy()) << "the trip starts beside the driver's door";
    }

    Engine engine;
    ScriptedInputSource* input = nullptr;
    GUIManager* hud = nullptr;
    GameManager* gm = nullptr;
    CarController* car = nullptr;
};

// --- The states a player meets ------------------------------------------------------------------

struct HudState {
    std::string name;
    std::function<void(HudFixture&)> enter;
};

void PrintTo(const HudState& state, std::ostream* out) { *out << state.name; }

class HudStateTest : public HudFixture, public ::testing::WithParamInterface<HudState> {};

const HudState kStates[] = {
    {"OnFoot", [](HudFixture&) {}},
    {"OnFootTouch", [](HudFixture& f) { f.Touch(); }},
    {"OnFootQuestsFolded",
     [](HudFixture& f) { f.Named("Quests")->GetComponent<QuestPanel>()->SetExpanded(false); }},
    {"Driving", [](HudFixture& f) { f.Drive(); }},
    {"DrivingTouch",
     [](HudFixture& f) {
         f.Touch();
         f.Drive();
     }},
    {"Carrying", [](HudFixture& f) { f.Carry(f.gm->GasolineTemplate.Get()); }},
    {"CarryingTouch",
     [](HudFixture& f) {
         f.Touch();
         f.Carry(f.gm->EngineOilTemplate.Get());
     }},
    {"Pouring",
     [](HudFixture& f) {
         f.car->fuel = 2;
         f.Carry(f.gm->GasolineTemplate.Get());
         f.gm->FillGasoline();
         f.engine.Simulate(0.5);
     }},
    {"Crowded", [](HudFixture& f) { f.Crowd(); }},
    {"CrowdedTouch",
     [](HudFixture& f) {
         f.Touch();
         f.Crowd();
     }},
    {"FluidsRunningOut",
     [](HudFixture& f) {
         f.Drive();
         f.car->fuel = f.car->fuelCapacity * 0.1f;
         f.engine.Frame();
         ASSERT_EQ(f.hud->infoDesc->text, "Gasoline Running Out!");
     }},
    {"WrongWay",
     [](HudFixture& f) {
         f.Drive();
         GameManager::CanShowWrongMsg = true;
         f.input->SetDriving(1, 0, 0, false);
         f.engine.Simulate(4);
         // Turned round at speed: sliding on up the road, facing back the way it came.
         f.car->transform()->SetRotation(f.car->transform()->rotation() * Quaternion::Euler(0, 180, 0));
         f.input->SetDriving(0, 0, 0, false);
         f.engine.Simulate(0.2);
         ASSERT_EQ(f.hud->infoDesc->text, "WRONG DIRECTION!");
     }},
    {"WeaponInHand",
     [](HudFixture& f) {
         f.hud->SelectWeapon(4);
         f.engine.Simulate(0.5);
     }},
    {"WeaponInHandTouch",
     [](HudFixture& f) {
         f.Touch();
         f.hud->SelectWeapon(1);
         f.engine.Simulate(0.5);
     }},
    {"Paused", [](HudFixture& f) { f.Pause(); }},
    {"SettingsOverThePause",
     [](HudFixture& f) {
         f.Pause();
         GameObject* settings = f.hud->pausePanel->transform()->parent()->parent()->transform()->Find(
             "SettingsPanelSlot/SettingsPanel")->gameObject();
         settings->SetActive(true);
         f.engine.Frame();
         ASSERT_TRUE(settings->activeInHierarchy());
     }},
    {"Failed",
     [](HudFixture& f) {
         f.gm->FoodLevel = 0;
         f.engine.Simulate(0.2);
     }},
    {"ShopOpen", [](HudFixture& f) { f.OpenShop(); }},
    {"OutOfFluid",
     [](HudFixture& f) {
         f.hud->notEnoughFuel->SetActive(true);
         f.engine.Frame();
     }},
    {"CarRunsDryWhilePaused",
     [](HudFixture& f) {
         f.Pause();
         f.hud->notEnoughFuel->SetActive(true);
         f.engine.Frame();
     }},
    {"PausedOverATutorial",
     [](HudFixture& f) {
         f.ShowTutorial("Wanderlands", 0);
         f.Pause();
     }},
    {"ShopOverATutorial",
     [](HudFixture& f) {
         f.ShowTutorial("Drop", 1);
         f.OpenShop();
     }},
};

// Every page of every tutorial, where each is met (the car's at the wheel), with and without
// the touch controls.
struct Tutorial {
    const char* name;
    int pages;
    bool driving;
};
constexpr Tutorial kTutorials[] = {
    {"Wanderlands", 4, false}, {"Dravo", 3, true}, {"Drop", 2, false}, {"Interact", 1, false}, {"Fire", 2, false}};

std::vector<HudState> AllStates() {
    std::vector<HudState> states(std::begin(kStates), std::end(kStates));
    for (const Tutorial& t : kTutorials)
        for (int page = 0; page < t.pages; ++page)
            for (bool touch : {false, true})
                states.push_back(HudState{
                    std::string("Tutorial") + t.name + "Page" + std::to_string(page + 1) + (touch ? "Touch" : ""),
                    [t, page, touch](HudFixture& f) {
                        if (touch) f.Touch();
                        if (t.driving) f.Drive();
                        if (std::string(t.name) == "Fire") f.hud->fireBtn->SetActive(true);
                        f.ShowTutorial(t.name, page);
                    }});
    return states;
}

TEST_P(HudStateTest, NoTwoElementsOverlapAtAnyWindowSize) {
    GetParam().enter(*this);
    if (HasFatalFailure()) return;
    for (const WindowSize& size : kSizes) {
        RenderSystem::Get().SetScreenSize(size.width, size.height);
        engine.Frame();
        for (const std::string& fault : LayoutFaults(size))
            ADD_FAILURE() << size.width << "x" << size.height << ", " << GetParam().name << ": " << fault;
    }
}

TEST_P(HudStateTest, EveryTextReadsAtFourAndAHalfToOneOverAnySky) {
    GetParam().enter(*this);
    if (HasFatalFailure()) return;
    engine.Frame();
    int texts = 0;
    for (const TextOnScreen& t : TextContrasts()) {
        ++texts;
        EXPECT_GE(t.worst, 4.5) << GetParam().name << ": " << t.name << " \"" << t.text << "\"";
    }
    EXPECT_GT(texts, 0) << "nothing to read";
}

// The measure itself, on pairs whose ratios are known.
TEST(ContrastRatioTest, MatchesKnownPairs) {
    struct Case {
        Color text, back;
        double ratio;
    } cases[] = {
        {Color::white(), Color::black(), 21.0},
        {Color(1, 0, 0, 1), Color::black(), 5.25},
        {Color(0x77 / 255.0f, 0x77 / 255.0f, 0x77 / 255.0f, 1), Color::white(), 4.48},
        {Color(0.5f, 0.5f, 0.5f, 1), Color::white(), 3.98},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ContrastRatio(Luminance(c.text), Luminance(c.back)), c.ratio, 0.03) << c.ratio;
}

INSTANTIATE_TEST_SUITE_P(HudStates, HudStateTest, ::testing::ValuesIn(AllStates()),
                         [](const ::testing::TestParamInfo<HudState>& info) { return info.param.name; });

}  // namespace
