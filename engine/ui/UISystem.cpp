/*
 * Sorts the registered canvases into layers and walks each layer's object tree with one shared
 * traversal, used both to list what to draw and to find what lies under a pointer. A press is
 * hit-tested once; the handler and canvas it found are stored under the pointer's id, so moves and
 * the release go back to them wherever the pointer has travelled. Handlers can change the scene or
 * call back in, so objects are kept as Refs and looked up again at use, and a release removes its
 * record before the handlers run.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace torvan {

// Members are initialised in declaration order, so inputSystem_ has to stay declared ahead of
// input_, which is created through it.
UISystem::UISystem(Engine& engine)
    : inputSystem_(&engine.System<InputSystem>()),
      input_(&inputSystem_->CreateSource<OnScreenInputSource>()) {}

// The input system was made before this one, so it is still there when this one goes.
UISystem::~UISystem() { inputSystem_->RemoveSource(input_); }

UISystem& UISystem::Get() {
    Engine* e = Engine::Current();
    assert(e && "the UI needs an engine");
    return e->System<UISystem>();
}

// A canvas already listed keeps its number. One that is unregistered and registered again gets a
// higher number, so it moves on top of others with the same sorting order.
void UISystem::Register(Canvas* canvas) {
    if (!canvas) return;
    for (const Entry& e : canvases_)
        if (e.canvas.Get() == canvas) return;
    canvases_.push_back(Entry{canvas, registrations_++});
}

// Entries whose canvas is already gone are swept out in the same pass.
void UISystem::Unregister(Canvas* canvas) {
    std::erase_if(canvases_, [canvas](const Entry& e) { return !e.canvas || e.canvas.Get() == canvas; });
}

// A press that landed on UI ends silently when its canvas is gone: later moves and the release
// find no record and return false. Presses that missed the UI never had a canvas, hence the onUi
// test that keeps them.
void UISystem::ObjectsDestroyed() {
    std::erase_if(canvases_, [](const Entry& e) { return !e.canvas; });
    std::erase_if(pointers_, [](const Pointer& p) { return p.onUi && !p.canvas; });
}

const std::vector<Canvas*>& UISystem::Canvases() {
    // An insertion sort: a handful of canvases, mostly in order already, and no allocation.
    // Ties keep the order the canvases were enabled in.
    auto before = [](const Entry& a, const Entry& b) {
        // A dead canvas counts as order 0 so the comparison stays defined; the filter below leaves
        // it out.
        const int oa = a.canvas ? a.canvas->sortingOrder : 0, ob = b.canvas ? b.canvas->sortingOrder : 0;
        return oa != ob ? oa < ob : a.order < b.order;
    };
    // Orders 0, 5, 1 need a single swap. canvases_ itself is reordered, so the next call starts
    // from the sorted list.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && before(canvases_[j], canvases_[j - 1]); --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    // The result is a shared buffer that callers loop over, so nothing run inside such a loop may
    // call this method again.
    sorted_.clear();
    for (const Entry& e : canvases_) {
        Canvas* c = e.canvas.Get();
        if (c && c->isActiveAndEnabled() && c->drawsAsLayer()) sorted_.push_back(c);
    }
    return sorted_;
}

// A null object has no groups above it and gives true. One enabled group that is not interactable
// settles it, however far up it sits.
bool UISystem::GroupsAllowInteraction(const GameObject* object) {
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        const auto* group = t->gameObject()->GetComponent<CanvasGroup>();
        if (group && group->isActiveAndEnabled() && !group->interactable) return false;
    }
    return true;
}

template <class Visit>
void UISystem::Walk(GameObject* object, Canvas* canvas, const Rect& parentRect, float alpha, bool blocks,
                    Visit& visit) {
    // Leaving here skips the whole subtree, not just this object.
    if (!object->activeInHierarchy()) return;
    Rect rect = parentRect;
    if (object == canvas->gameObject() && canvas->isRootCanvas()) {
        rect = canvas->rect();
    } else {
        // A nested layer is walked on its own, in its own turn.
        if (object != canvas->gameObject())
            if (const auto* layer = object->GetComponent<Canvas>(); layer && layer->enabled() && layer->overrideSorting)
                return;
        // An object without a RectTransform hands its parent's rect on to its children unchanged.
        if (const auto* rt = object->GetComponent<RectTransform>()) rect = rt->RectIn(parentRect);
    }
    // The group is applied before the graphics below are visited, so it covers its own object too.
    // Alphas multiply: 0.5 inside 0.5 gives 0.25. Once blocks is false, nothing deeper can turn it
    // back on. Both are passed by value, so siblings are unaffected.
    if (const auto* group = object->GetComponent<CanvasGroup>(); group && group->isActiveAndEnabled()) {
        alpha *= group->alpha;
        blocks = blocks && group->blocksRaycasts;
    }
    for (const auto& c : object->components()) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (graphic && graphic->isActiveAndEnabled()) visit(*graphic, rect, alpha, blocks);
    }
    const Transform* t = object->transform();
    for (int i = 0; i < t->childCount(); ++i)
        Walk(t->GetChild(i)->gameObject(), canvas, rect, alpha, blocks, visit);
}

// Works out what a layer inherits from above. The loop starts at the parent because Walk applies
// the canvas object's own group; counting it here as well would turn an alpha of 0.5 into 0.25.
UISystem::LayerStart UISystem::StartOf(const Canvas* canvas) {
    LayerStart start{canvas->rect(), 1.0f, true};
    const Transform* parent = canvas->transform()->parent();
    if (!parent) return start;
    // A nested layer sits where its parent's tree puts it, faded and shielded by the groups above.
    start.parentRect = UiRectOf(parent->gameObject());
    for (const Transform* t = parent; t; t = t->parent())
        if (const auto* group = t->gameObject()->GetComponent<CanvasGroup>(); group && group->isActiveAndEnabled()) {
            start.alpha *= group->alpha;
            start.blocks = start.blocks && group->blocksRaycasts;
        }
    return start;
}

const std::vector<UiDrawItem>& UISystem::CollectDrawItems() {
    drawItems_.clear();
    for (Canvas* canvas : Canvases()) {
        auto visit = [&](Graphic& g, const Rect& rect, float alpha, bool) {
            Color color = g.color;
            // The button is looked up on the graphic's own object and tints its target alone;
            // other graphics there keep their colour.
            if (const auto* button = g.gameObject()->GetComponent<Button>();
                button && button->isActiveAndEnabled() && button->Target() == &g)
                color = color * button->CurrentColor();
            // Group alpha comes after the tint: 0.8 under a group at 0.5 ends as 0.4. Items that
            // reach zero stay in the list, and the drawer skips them.
            color.a *= alpha;
            drawItems_.push_back(UiDrawItem{&g, canvas, rect, color});
        };
        const LayerStart start = StartOf(canvas);
        Walk(canvas->gameObject(), canvas, start.parentRect, start.alpha, start.blocks, visit);
    }
    return drawItems_;
}

// Goes through the layers from the top down and stops at the first with a hit. Within a layer the
// whole tree is walked and later hits replace earlier ones: for a button on a panel, the panel is
// found first and the button then takes its place.
UISystem::Hit UISystem::HitTest(const Vector2& screen) {
    const std::vector<Canvas*>& canvases = Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        const Vector2 p = canvas->ScreenToCanvas(screen);
        GameObject* top = nullptr;
        // Later in the walk is drawn later, so the last graphic that contains the point is on top.
        auto visit = [&](Graphic& g, const Rect& rect, float, bool blocks) {
            // Alpha plays no part, so a fully faded graphic still catches the pointer unless a
            // group above it stops blocking. The rect is tested in canvas units, while filters get
            // the raw screen point.
            if (blocks && g.raycastTarget && rect.Contains(p) && PassesFilters(g.gameObject(), screen))
                top = g.gameObject();
        };
        const LayerStart start = StartOf(canvas);
        Walk(canvas->gameObject(), canvas, start.parentRect, start.alpha, start.blocks, visit);
        if (top) return Hit{top, canvas};
    }
    return Hit{};
}

GameObject* UISystem::Raycast(const Vector2& screen) { return HitTest(screen).object; }

// One enabled filter that refuses the point is enough to reject the object; with no filters it
// passes. Filters on parent objects are not asked.
bool UISystem::PassesFilters(const GameObject* object, const Vector2& screen) {
    for (const auto& c : object->components()) {
        const auto* filter = dynamic_cast<const IRaycastFilter*>(c.get());
        if (filter && c->isActiveAndEnabled() && !filter->IsRaycastLocationValid(screen)) return false;
    }
    return true;
}

namespace {

bool HasHandler(const GameObject* object) {
    for (const auto& c : object->components())
        if (c->isActiveAndEnabled() && dynamic_cast<IPointerHandler*>(c.get())) return true;
    return false;
}

// Calls `f` on every enabled pointer handler of a live, active object.
template <class F>
void Dispatch(const Ref<GameObject>& object, F&& f) {
    GameObject* o = object.Get();
    if (!o || !o->activeInHierarchy()) return;
    // A handler may hide the object: ask each one whether it is still enabled before calling it.
    for (std::size_t i = 0; i < o->components().size(); ++i) {
        // Indexing and reading the size afresh on each turn allows for a handler that adds
        // components, which could invalidate an iterator.
        Component* c = o->components()[i].get();
        if (auto* h = dynamic_cast<IPointerHandler*>(c); h && c->isActiveAndEnabled()) f(*h);
    }
}

}  // namespace

// Climbs from the object that was hit, so a label inside a button leads to the button. The canvas
// object is itself checked before the climb stops, and a press on a nested canvas never reaches
// handlers outside it.
GameObject* UISystem::HandlerFor(GameObject* object) {
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        if (HasHandler(t->gameObject())) return t->gameObject();
        if (t->gameObject()->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// The result points into pointers_, so it must not be used after a record is added or removed,
// which a handler may cause.
UISystem::Pointer* UISystem::Find(int64_t id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

namespace {

PointerEventData EventFor(int64_t id, const Canvas* canvas, bool touch, const Vector2& press,
                          const Vector2& last, const Vector2& now) {
    PointerEventData e;
    e.pointerId = id;
    e.touch = touch;
    // Without a canvas there is nothing to convert with, so the positions and delta keep their
    // defaults.
    if (canvas) {
        e.position = canvas->ScreenToCanvas(now);
        e.delta = e.position - canvas->ScreenToCanvas(last);
        e.pressPosition = canvas->ScreenToCanvas(press);
    }
    return e;
}

}  // namespace

// Stores the handler rather than the graphic, so moving from a button's label to its background
// does not change the hover.
void UISystem::UpdateHover(const Vector2& screen) { hovered_ = HandlerFor(Raycast(screen)); }

bool UISystem::PointerDown(int64_t pointerId, const Vector2& screen, bool touch) {
    inputSystem_->NoteDevice(touch ? InputDevice::Touch : InputDevice::KeyboardMouse);
    // touchSeen_ stays set, so controls that were hidden again are not brought back by later
    // fingers.
    if (touch && !touchSeen_) {
        touchSeen_ = true;
        touchControlsVisible_ = true;
    }
    if (Pointer* stale = Find(pointerId)) {
        // Its release never came (lost with a focus change): end that press without a click.
        const Pointer p = *stale;
        std::erase_if(pointers_, [pointerId](const Pointer& q) { return q.id == pointerId; });
        // The last known position is passed as both previous and current, so this release carries
        // no movement.
        const PointerEventData e =
            EventFor(p.id, p.canvas.Get(), p.touch, p.pressScreen, p.lastScreen, p.lastScreen);
        Dispatch(p.handler, [&](IPointerHandler& h) { h.OnPointerUp(e); });
    }
    if (pointerId == kMousePointer) UpdateHover(screen);
    // Tested after the stale release, whose handlers may have changed what is on screen.
    const Hit hit = HitTest(screen);
    Pointer p;
    p.id = pointerId;
    p.touch = touch;
    p.onUi = hit.object != nullptr;
    p.pressScreen = p.lastScreen = screen;
    if (p.onUi) {
        p.canvas = hit.canvas;
        p.handler = HandlerFor(hit.object);
    }
    // Stored before the handlers run, so IsPressing is already true inside OnPointerDown. The
    // local copy is used from here on because the list may change meanwhile.
    pointers_.push_back(p);
    const PointerEventData e = EventFor(pointerId, hit.canvas, touch, screen, screen, screen);
    Dispatch(p.handler, [&](IPointerHandler& h) { h.OnPointerDown(e); });
    return p.onUi;
}

bool UISystem::PointerMove(int64_t pointerId, const Vector2& screen) {
    if (pointerId == kMousePointer) UpdateHover(screen);
    Pointer* p = Find(pointerId);
    if (!p) return false;
    const Vector2 last = p->lastScreen;
    // Updated for presses outside the UI too, and before OnDrag. A press at x 100 moved to 110 and
    // then 125 covers 10 and then 15 pixels, not 25.
    p->lastScreen = screen;
    if (!p->onUi) return false;
    const PointerEventData e = EventFor(pointerId, p->canvas.Get(), p->touch, p->pressScreen, last, screen);
    Dispatch(p->handler, [&](IPointerHandler& h) { h.OnDrag(e); });
    return true;
}

bool UISystem::PointerUp(int64_t pointerId, const Vector2& screen) {
    if (pointerId == kMousePointer) UpdateHover(screen);
    Pointer* found = Find(pointerId);
    if (!found) return false;
    // Copied and removed first, so during OnPointerUp and OnPointerClick this press no longer
    // counts in IsPressing or IsCaptured.
    const Pointer p = *found;
    std::erase_if(pointers_, [pointerId](const Pointer& q) { return q.id == pointerId; });
    if (!p.onUi) return false;
    const PointerEventData e =
        EventFor(pointerId, p.canvas.Get(), p.touch, p.pressScreen, p.lastScreen, screen);
    // Runs before the click test, which casts again at the release point: a handler that hides its
    // object here also prevents the click.
    Dispatch(p.handler, [&](IPointerHandler& h) { h.OnPointerUp(e); });
    // A click is a release over what was pressed; sliding off a button cancels it.
    if (p.handler && HandlerFor(Raycast(screen)) == p.handler.Get())
        Dispatch(p.handler, [&](IPointerHandler& h) { h.OnPointerClick(e); });
    return true;
}

void UISystem::CancelPointers() {
    // The list is emptied before the handlers run, so a press started by one of them goes into the
    // new list and is not cancelled by this loop.
    const std::vector<Pointer> held = std::move(pointers_);
    pointers_.clear();
    for (const Pointer& p : held) {
        const PointerEventData e =
            EventFor(p.id, p.canvas.Get(), p.touch, p.pressScreen, p.lastScreen, p.lastScreen);
        Dispatch(p.handler, [&](IPointerHandler& h) { h.OnPointerUp(e); });
    }
    hovered_ = nullptr;
}

bool UISystem::IsCaptured(int64_t pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.id == pointerId) return p.onUi;
    return false;
}

// Compares objects, not components, so handlers sharing an object all count as pressed, whether by
// mouse or finger.
bool UISystem::IsPressing(const Component* handler) const {
    if (!handler) return false;
    for (const Pointer& p : pointers_)
        if (p.onUi && p.handler.Get() == handler->gameObject()) return true;
    return false;
}

bool UISystem::IsHovering(const Component* handler) const {
    return handler && hovered_.Get() == handler->gameObject();
}

}  // namespace torvan
