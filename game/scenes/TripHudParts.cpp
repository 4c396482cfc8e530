#include "game/scenes/TripHudParts.h"

#include "engine/ui/Canvas.h"
#include "game/hud/AutoHide.h"

namespace torvan::hud {

GameObject* UiObject(Scene& scene, const char* name, GameObject* parent) {
    GameObject* o = scene.CreateGameObject(name);
    o->transform()->SetParent(parent->transform(), false);
    o->AddComponent<RectTransform>();
    return o;
}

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
    auto* image = o->AddComponent<Image>();
    image->color = color;
    image->sprite = sprite;
    image->raycastTarget = raycastTarget;
    return image;
}

Text* Label(GameObject* o, std::string text, int size, TextAnchor alignment, Color color, bool bold) {
    auto* t = o->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->alignment = alignment;
    t->color = color;
    t->bold = bold;
    return t;
}

// An icon filling the middle of its parent; never a tap target itself.
void Icon(Scene& scene, GameObject* parent, const char* sprite, Color color, float inset) {
    Paint(Stretched(scene, (std::string(parent->name) + "Icon").c_str(), parent, inset), color, sprite,
          false);
}

Button* MakeButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size, const char* label, const char* inputName, Color color) {
    GameObject* o = Placed(scene, name, parent, anchor, position, size);
    Paint(o, color, "rounded");
    auto* b = o->AddComponent<Button>();
    b->inputName = inputName;
    if (label && *label)
        Label(Stretched(scene, (std::string(name) + "Label").c_str(), o), label, 36, TextAnchor::MiddleCenter,
              kOnAccent, true);
    return b;
}

TouchButton* MakeTouchButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor,
                             Vector2 position, Vector2 size, const char* shape, Color color,
                             const char* icon) {
    GameObject* o = Placed(scene, name, parent, anchor, position, size);
    Paint(o, color, shape);
    Icon(scene, o, icon, Color(1, 1, 1, 0.85f), size.x * 0.22f);
    return o->AddComponent<TouchButton>();
}

// A notice banner in the upper middle that puts itself away.
GameObject* Notice(Scene& scene, GameObject* hud, const char* name, const char* text, float y) {
    GameObject* o = Placed(scene, name, hud, Vector2(0.5f, 1), Vector2(0, y), Vector2(820, 90));
    Paint(o, kNoticePanel, "rounded", false);
    Label(Stretched(scene, (std::string(name) + "Text").c_str(), o, 10), text, 38, TextAnchor::MiddleCenter,
          Color::white(), true);
    o->AddComponent<AutoHide>();
    o->SetActive(false);
    return o;
}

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
