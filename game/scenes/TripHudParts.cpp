/*
 * Supplies the pieces the HUD is built from, and the tree of screen regions that holds them. Small
 * helpers create a child with a rect and paint or label it, and the buttons, gauges, notices and
 * panels are composed from those. MakeRegions comes before the builders that take a HudRegions,
 * because its result carries the parents they attach to. Stack layouts arrange what sits in the
 * edge regions, while the effects and modal layers stretch over the whole HUD.
 */
#include "game/scenes/TripHudParts.h"

#include <cmath>

#include "engine/ui/BannerInset.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/StackLayout.h"
#include "engine/ui/UiBuild.h"
#include "game/hud/AutoHide.h"
#include "game/hud/HudRegion.h"
#include "game/hud/ModalStack.h"

namespace torvan::hud {

// `parent` must not be null. Passing false to SetParent keeps the child's local values, so it is
// laid out in its parent's frame instead of holding its world position.
GameObject* UiObject(Scene& scene, const char* name, GameObject* parent) {
    GameObject* o = scene.CreateGameObject(name);
    o->transform()->SetParent(parent->transform(), false);
    o->AddComponent<RectTransform>();
    return o;
}

// Callers use the result unchecked, which holds for objects made through UiObject because it adds
// the RectTransform.
RectTransform* Rt(GameObject* o) { return o->GetComponent<RectTransform>(); }

GameObject* Placed(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size) {
    GameObject* o = UiObject(scene, name, parent);
    Rt(o)->Place(anchor, position, size);
    return o;
}

GameObject* Stretched(Scene& scene, const char* name, GameObject* parent, float inset) {
    GameObject* o = UiObject(scene, name, parent);
    Rt(o)->Stretch(inset);
    return o;
}

Image* Paint(GameObject* o, Color color, const char* sprite, bool raycastTarget) {
    return ui::AddImage(o, color, sprite, raycastTarget);
}

// Returns the fill, not the outline. The outline is a child named after the object with "Edge"
// added, so it needs its own lookup if its colour has to change.
Image* PanelLook(Scene& scene, GameObject* o, Color color) {
    Image* back = Paint(o, color, "rounded", false);
    Image* edge = Paint(Stretched(scene, (std::string(o->name) + "Edge").c_str(), o), kPanelEdge, "frame", false);
    edge->outlineWidth = 2;
    return back;
}

Text* Label(GameObject* o, std::string text, int size, TextAnchor alignment, Color color, bool bold) {
    return ui::AddText(o, std::move(text), size, alignment, color, bold);
}

// An icon filling the middle of its parent; never a tap target itself.
void Icon(Scene& scene, GameObject* parent, const char* sprite, Color color, float inset) {
    Paint(Stretched(scene, (std::string(parent->name) + "Icon").c_str(), parent, inset), color, sprite,
          false);
}

// Dark words on a light button, white on a dark one: either way well past 4.5:1.
Color LabelColourOn(const Color& button) {
    // Undoes the sRGB curve, since luminance weights apply to linear light. A mid grey of 0.5
    // becomes about 0.214, which is over the limit below and so gets the dark label.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    const float luminance = 0.2126f * linear(button.r) + 0.7152f * linear(button.g) + 0.0722f * linear(button.b);
    // White text has a contrast of 1.05 / (luminance + 0.05), about 4.57 at 0.18. Raising the
    // limit past roughly 0.183 would let white labels drop under 4.5. The button's alpha plays no
    // part.
    return luminance > 0.18f ? kOnAccent : Color::white();
}

Button* MakeButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size, const char* label, const char* inputName, Color color) {
    GameObject* o = Placed(scene, name, parent, anchor, position, size);
    Paint(o, color, "rounded");
    auto* b = o->AddComponent<Button>();
    b->inputName = inputName;
    // A null label is accepted like an empty one, and both give a button without a text child.
    if (label && *label)
        Label(Stretched(scene, (std::string(name) + "Label").c_str(), o), label, 36, TextAnchor::MiddleCenter,
              LabelColourOn(color), true);
    return b;
}

// The icon's inset comes from the width alone: a button 100 wide keeps 22 clear on each side,
// leaving 56 for the icon. No key is set here, so the caller assigns it on the returned component.
TouchButton* MakeTouchButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor,
                             Vector2 position, Vector2 size, const char* shape, Color color,
                             const char* icon) {
    GameObject* o = Placed(scene, name, parent, anchor, position, size);
    Paint(o, color, shape);
    Icon(scene, o, icon, Color(1, 1, 1, 0.85f), size.x * 0.22f);
    return o->AddComponent<TouchButton>();
}

namespace {

constexpr float kEdge = 24;     // between the screen's edge and the regions
constexpr float kSpacing = 12;  // between neighbours in a region

// Fitting to the content is what lets columns and regions be created with zero size. For a
// vertical stack, `crossAlign` 0 lines children up on the left, 0.5 in the middle and 1 on the
// right.
StackLayout* Stack(GameObject* o, StackLayout::Direction direction, float crossAlign, float padding = 0) {
    auto* stack = o->AddComponent<StackLayout>();
    stack->direction = direction;
    stack->crossAlign = crossAlign;
    stack->padding = padding;
    stack->spacing = kSpacing;
    stack->fitContent = true;
    return stack;
}

// A screen-edge column or row holding regions; it sits `kEdge` in from its corner, and past an
// ad banner on its edge.
GameObject* Edge(Scene& scene, const char* name, GameObject* hud, Vector2 corner, StackLayout::Direction direction,
                 float crossAlign) {
    GameObject* o = Placed(scene, name, hud, corner, Vector2(0, 0), Vector2(0, 0));
    Stack(o, direction, crossAlign, kEdge);
    o->AddComponent<BannerInset>();
    return o;
}

// Has no padding of its own, so a region nested in an edge column does not add a second margin to
// the column's.
GameObject* Region(Scene& scene, const char* name, GameObject* parent, StackLayout::Direction direction,
                   float crossAlign) {
    GameObject* o = UiObject(scene, name, parent);
    o->AddComponent<HudRegion>();
    Stack(o, direction, crossAlign);
    return o;
}

}  // namespace

// `hud` must be the parent of the whole tree, and the object names matter as well as the nesting:
// Notice finds its region by the path "TopCentre/Notices" and falls back to loose placement if
// either name changes.
HudRegions MakeRegions(Scene& scene, GameObject* hud) {
    using D = StackLayout::Direction;
    HudRegions r;
    GameObject* left = Edge(scene, "LeftColumn", hud, Vector2(0, 1), D::Down, 0);
    r.status = Region(scene, "Status", left, D::Down, 0);
    r.vitals = Region(scene, "Vitals", r.status, D::Right, 0.5f);
    r.quests = Region(scene, "Quests", left, D::Down, 0);

    GameObject* top = Edge(scene, "TopCentre", hud, Vector2(0.5f, 1), D::Down, 0.5f);
    r.banner = Region(scene, "Banner", top, D::Down, 0.5f);
    r.notices = Region(scene, "Notices", top, D::Down, 0.5f);
    r.notices->GetComponent<StackLayout>()->oneAtATime = true;
    // News of a moment reads over everything, the open shop (its refusals) and a tutorial page too.
    auto* news = r.notices->AddComponent<Canvas>();
    news->overrideSorting = true;
    news->sortingOrder = kNoticeSortingOrder;

    GameObject* right = Edge(scene, "RightColumn", hud, Vector2(1, 1), D::Down, 1);
    r.wallet = Region(scene, "Wallet", right, D::Down, 1);
    r.system = Region(scene, "System", right, D::Left, 0.5f);
    r.actions = Region(scene, "Actions", right, D::Down, 1);

    // This one is a region and a screen edge at once, so the edge padding and banner inset that
    // Edge would give are added by hand. The same goes for the fire region below.
    r.weapons = Region(scene, "BottomCentre", hud, D::Up, 0.5f);
    Rt(r.weapons)->Place(Vector2(0.5f, 0), Vector2(0, 0), Vector2(0, 0));
    r.weapons->GetComponent<StackLayout>()->padding = kEdge;
    r.weapons->AddComponent<BannerInset>();
    r.weaponInfo = Region(scene, "WeaponInfo", r.weapons, D::Right, 0.5f);
    // Above the item in the hands, which reaches a fifth of the way up the view on the right.
    r.fire = Region(scene, "BottomRight", hud, D::Up, 1);
    Rt(r.fire)->Place(Vector2(1, 0), Vector2(0, 330), Vector2(0, 0));
    r.fire->GetComponent<StackLayout>()->padding = kEdge;
    r.fire->AddComponent<BannerInset>();

    // Has no stack layout, so children keep the anchors they are given, as a centred crosshair
    // needs.
    r.effects = Stretched(scene, "Effects", hud);
    r.effects->AddComponent<HudRegion>()->layer = HudRegion::Layer::Effects;

    // Its own layer, above the tutorial's canvas: a paused game's panel is always the top thing.
    r.modal = Stretched(scene, "ModalLayer", hud);
    auto* layer = r.modal->AddComponent<Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = kModalSortingOrder;
    r.modal->AddComponent<HudRegion>()->layer = HudRegion::Layer::Modal;
    r.modals = r.modal->AddComponent<ModalStack>();
    // The shade is painted on the layer itself, so the slots, being its children, lie over it. It
    // starts disabled because no panel is open yet, and the modal stack holds it from here on.
    Image* shade = Paint(r.modal, Color(0, 0, 0, 0.55f));
    shade->SetEnabled(false);
    r.modals->shade = shade;
    return r;
}

// Sets only the size, leaving the position to the region's stack layout.
GameObject* InRegion(Scene& scene, GameObject* region, const char* name, Vector2 size) {
    GameObject* o = UiObject(scene, name, region);
    Rt(o)->sizeDelta = size;
    return o;
}

GameObject* ModalSlot(Scene& scene, const HudRegions& regions, const char* name) {
    return Stretched(scene, (std::string(name) + "Slot").c_str(), regions.modal);
}

// Without a modal stack the panel is silently left unregistered. ModalSlot is stricter and needs
// `regions.modal` to be set.
void AddModal(const HudRegions& regions, GameObject* slot, GameObject* panel, int priority) {
    if (regions.modals) regions.modals->Add(slot, panel, priority);
}

// Returns the panel, still inactive, for the caller to fill. The slot around it is known only to
// the modal stack.
GameObject* ModalPanel(Scene& scene, const HudRegions& regions, const char* name, const char* title, Vector2 size,
                       int priority) {
    GameObject* slot = ModalSlot(scene, regions, name);
    GameObject* panel = Panel(scene, slot, name, title, size);
    AddModal(regions, slot, panel, priority);
    return panel;
}

GameObject* Notice(Scene& scene, GameObject* canvas, const char* name, const char* text, float y) {
    // A partly filled HudRegions is enough, as the overload called below reads nothing but
    // `notices`.
    HudRegions regions;
    Transform* notices = canvas->transform()->Find("TopCentre/Notices");
    regions.notices = notices ? notices->gameObject() : canvas;
    GameObject* o = Notice(scene, regions, name, text);
    // `y` counts only in this fallback, where no stack layout places the notice. Passing
    // `sizeDelta` back in keeps the size the overload gave it.
    if (!notices) Rt(o)->Place(Vector2(0.5f, 1), Vector2(0, y), Rt(o)->sizeDelta);
    return o;
}

// A passing notice that puts itself away.
GameObject* Notice(Scene& scene, const HudRegions& regions, const char* name, const char* text) {
    GameObject* o = InRegion(scene, regions.notices, name, Vector2(820, 84));
    Paint(o, kNoticePanel, "rounded", false);
    Label(Stretched(scene, (std::string(name) + "Text").c_str(), o, 10), text, 38, TextAnchor::MiddleCenter,
          Color::white(), true);
    o->AddComponent<AutoHide>();
    o->SetActive(false);
    return o;
}

// The row is 368 wide with the icon at its left end and the bar at its right, so 368 - 36 - 310
// leaves a gap of 22. `y` is measured from the panel's top, negative going down. The returned
// image is the fill, whose amount the caller drives.
Image* Gauge(Scene& scene, GameObject* panel, const char* name, const char* icon, Color color, float y) {
    GameObject* row = Placed(scene, name, panel, Vector2(0, 1), Vector2(16, y), Vector2(368, 36));
    GameObject* symbol = Placed(scene, (std::string(name) + "Icon").c_str(), row, Vector2(0, 0.5f), Vector2(0, 0),
                                Vector2(36, 36));
    Paint(symbol, Color::white(), icon, false);
    GameObject* back = Placed(scene, (std::string(name) + "Back").c_str(), row, Vector2(1, 0.5f), Vector2(0, 0),
                              Vector2(310, 24));
    Paint(back, Color(1, 1, 1, 0.15f), "rounded", false)->cornerRadius = 10;
    GameObject* fill = Stretched(scene, (std::string(name) + "Fill").c_str(), back);
    Image* bar = Paint(fill, color, "rounded", false);
    bar->cornerRadius = 10;
    bar->fillMethod = FillMethod::Horizontal;
    return bar;
}

// Starts hidden and does not register with the modal stack; ModalPanel adds that step. The title
// keeps 30 clear on each side, so `size.x` has to be over 60.
GameObject* Panel(Scene& scene, GameObject* hud, const char* name, const char* title, Vector2 size) {
    GameObject* o = Placed(scene, name, hud, Vector2(0.5f, 0.5f), Vector2(0, 0), size);
    Paint(o, kNoticePanel, "rounded");
    GameObject* t = Placed(scene, (std::string(name) + "Title").c_str(), o, Vector2(0.5f, 1), Vector2(0, -24),
                           Vector2(size.x - 60, 80));
    Label(t, title, 56, TextAnchor::MiddleCenter, kAccent, true);
    o->SetActive(false);
    return o;
}

}  // namespace torvan::hud
