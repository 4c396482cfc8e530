#include "game/hud/TutorialOverlayView.h"

#include <algorithm>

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

bool TutorialOverlayView::TargetRect(Rect& out) const {
    const TutorialOverlay* overlay = TutorialOverlay::Instance.Get();
    GameObject* target = overlay ? overlay->CurrentTarget() : nullptr;
    if (!target || !target->activeInHierarchy()) return false;
    const auto* targetRect = target->GetComponent<RectTransform>();
    Canvas* from = targetRect ? targetRect->canvas() : nullptr;
    const auto* ownRect = GetComponent<RectTransform>();
    Canvas* to = ownRect ? ownRect->canvas() : GetComponent<Canvas>();
    if (!from || !to) return false;
    // The two canvases may scale differently: go through screen pixels.
    const Rect r = targetRect->WorldRect();
    const Vector2 min = to->ScreenToCanvas(from->CanvasToScreen(r.min()));
    const Vector2 max = to->ScreenToCanvas(from->CanvasToScreen(r.max()));
    out = Rect::MinMax(min.x, min.y, max.x, max.y).Expanded(highlightPadding);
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
    if (Text* t = stepText.Get()) t->text = step.text;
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
    // The popup keeps clear of the target: at the bottom unless the target is in the lower half.
    if (RectTransform* p = popup.Get()) {
        const bool atTop = target && target->center().y < c.y;
        p->anchorMin = p->anchorMax = p->pivot = Vector2(0.5f, atTop ? 1.0f : 0.0f);
        p->anchoredPosition = Vector2(0, atTop ? -popupMargin : popupMargin);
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
