/*
 * Turns taps into events and picks a tint from the button's state; selection, press and hover are
 * asked of UISystem on each call, not stored here.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

namespace torvan {

bool Button::IsInteractable() const { return interactable && UISystem::GroupsAllowInteraction(gameObject()); }

void Button::Click() {
    // Pointer taps and scripted clicks both pass this check, as OnPointerClick only forwards here.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // The input layer hears of it first: a listener may hide the button and with it this object.
    if (!inputName.empty()) UISystem::Get().input().PressUiButton(inputName);
    onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData& /*event*/) { Click(); }

void Button::Select() { UISystem::Get().SetSelected(this); }

bool Button::IsSelected() const { return UISystem::Get().selected() == this; }

bool Button::IsPressed() const { return UISystem::Get().IsPressing(this); }

bool Button::IsHighlighted() const { return UISystem::Get().IsHovering(this); }

// The first match wins: a selected button being pressed shows the pressed colour, and a disabled
// one ignores the pointer.
Color Button::CurrentColor() const {
    if (!IsInteractable()) return disabledColor;
    if (IsPressed()) return pressedColor;
    if (IsHighlighted()) return highlightedColor;
    if (IsSelected()) return selectedColor;
    return normalColor;
}

// Null when there is neither a target graphic nor an Image, so callers must check.
Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return gameObject() ? gameObject()->GetComponent<Image>() : nullptr;
}

}  // namespace torvan
