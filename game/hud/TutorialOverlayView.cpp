#include "game/hud/TutorialOverlayView.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/input/KeyboardMouseInputSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/trip/TutorialOverlay.h"

namespace torvan {

namespace {

void Show(GameObject* o, bool visible) {
    if (o && o->activeSelf() != visible) o->SetActive(visible);
}

void Put(RectTransform* rt, const Rect& parent, const Rect& r) {
    if (rt) rt->SetRectInParent(parent, Rect(r.x, r.y, std::max(0.0f, r.width), std::max(0.0f, r.height)));
}

}  // namespace

const KeyBindings& CurrentBindings() {
    if (const auto* keys = InputSystem::Get().FindSource<KeyboardMouseInputSource>()) return keys->bindings();
    static const KeyBindings defaults = KeyBindings::Defaults();
    return defaults;
}

bool TutorialOverlayView::OnThisCanvas(const RectTransform* other, Rect& out) const {
    Canvas* from = other ? other->canvas() : nullptr;
    const auto* ownRect = GetComponent<RectTransform>();
    Canvas* to = ownRect ? ownRect->canvas() : GetComponent<Canvas>();
    if (!from || !to || !other->gameObject()->activeInHierarchy()) return false;
    // The two canvases may scale differently: go through screen pixels.
    const Rect r = other->WorldRect();
    const Vector2 min = to->ScreenToCanvas(from->CanvasToScreen(r.min()));
    const Vector2 max = to->ScreenToCanvas(from->CanvasToScreen(r.max()));
    out = Rect::MinMax(min.x, min.y, max.x, max.y);
    return true;
}

bool TutorialOverlayView::TargetRect(Rect& out) const {
    const TutorialOverlay* overlay = TutorialOverlay::Instance.Get();
    GameObject* target = overlay ? overlay->CurrentTarget() : nullptr;
    if (!target || !target->activeInHierarchy() || !OnThisCanvas(target->GetComponent<RectTransform>(), out))
        return false;
    out = out.Expanded(highlightPadding);
    return true;
}

void TutorialOverlayView::LateUpdate() {
    const TutorialOverlay* overlay = TutorialOverlay::Instance.Get();
    const bool showing = overlay && overlay->IsShowing();
    const float opacity = overlay ? overlay->Opacity() : 0.0f;
    Show(view.Get(), showing || opacity > 0);
    if (!showing && opacity <= 0) return;
    if (CanvasGroup* g = group.Get()) {
        g->alpha = opacity;
        // Fading out, it must not eat the taps meant for the game.
        g->blocksRaycasts = showing;
        g->interactable = showing;
    }
    if (!showing) return;  // keep the last step on screen while it fades
    const TutorialOverlay::Step& step = *overlay->CurrentStep();
    // Worked out again only when the page or the player's kind of control changes.
    const InputDevice device = InputSystem::Get().activeDevice();
    const bool samePage = overlay->CurrentName() == shownName_ && overlay->StepIndex() == shownIndex_;
    if (Text* t = stepText.Get(); t && (!samePage || device != shownDevice_ || t->text.empty())) {
        shownName_ = overlay->CurrentName();
        shownIndex_ = overlay->StepIndex();
        shownDevice_ = device;
        t->text = TutorialOverlay::TextFor(step, device, CurrentBindings());
    }
    Rect target;
    const bool hasTarget = TargetRect(target);
    const bool stranded = step.isReplacingNextButton && !hasTarget;
    if (Button* next = nextButton.Get()) {
        next->inputName = stranded ? "TutorialTarget" : "TutorialNext";
        Show(next->gameObject(), overlay->ShowsNextButton() || stranded);
    }
    Show(closeButton.Get(), overlay->ShowsCloseButton());
    Layout(hasTarget ? &target : nullptr);
}

void TutorialOverlayView::Layout(const Rect* target) {
    const Rect screen = UiRectOf(gameObject());
    // With no target the hole shrinks to a point and the top and bottom pieces cover everything.
    const Vector2 c = screen.center();
    const Rect hole = target ? *target : Rect(c.x, c.y, 0, 0);
    Put(dimTop.Get(), screen, Rect::MinMax(screen.xMin(), hole.yMax(), screen.xMax(), screen.yMax()));
    Put(dimBottom.Get(), screen, Rect::MinMax(screen.xMin(), screen.yMin(), screen.xMax(), hole.yMin()));
    Put(dimLeft.Get(), screen, Rect::MinMax(screen.xMin(), hole.yMin(), hole.xMin(), hole.yMax()));
    Put(dimRight.Get(), screen, Rect::MinMax(hole.xMax(), hole.yMin(), screen.xMax(), hole.yMax()));
    if (RectTransform* h = highlight.Get()) {
        Show(h->gameObject(), target != nullptr);
        if (target) Put(h, screen, hole);
    }
    // The popup rests on whatever the bottom centre of the HUD holds, the one stretch of screen
    // no other region reaches; a target there pushes it above the target.
    if (RectTransform* p = popup.Get()) {
        p->anchorMin = p->anchorMax = p->pivot = Vector2(0.5f, 0);
        float bottom = screen.yMin() + popupMargin;
        Rect below;
        // The floor's own padding keeps the two apart.
        if (OnThisCanvas(floor.Get(), below)) bottom = std::max(bottom, below.yMax());
        const Vector2 size = p->sizeDelta;
        const Rect box(c.x - size.x * 0.5f, bottom, size.x, size.y);
        const bool crosses = target && target->xMin() < box.xMax() && box.xMin() < target->xMax() &&
                             target->yMin() < box.yMax() && box.yMin() < target->yMax();
        if (crosses) bottom = target->yMax() + popupMargin;
        p->anchoredPosition = Vector2(0, bottom - screen.yMin());
    }
}

void TutorialOverlayView::OnTargetTapped() {
    const TutorialOverlay* overlay = TutorialOverlay::Instance.Get();
    const TutorialOverlay::Step* step = overlay ? overlay->CurrentStep() : nullptr;
    if (!step || !step->isClickable) return;
    if (GameObject* target = overlay->CurrentTarget())
        if (auto* button = target->GetComponent<Button>()) button->Click();
}

}  // namespace torvan
