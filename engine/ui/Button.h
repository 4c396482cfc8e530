#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace torvan {

/// A tappable UI element. A tap (down and up over the button) raises `onClick`; with an
/// `inputName` the tap is also an on-screen button press in the input layer, which is how
/// gameplay code that asks Input::ConsumeButtonPress("EnterCar") hears it — and how the
/// autopilot's scripted presses and real taps end up on the same path. The target graphic is
/// tinted by state: disabled, pressed, highlighted (mouse over), selected, else normal.
class Button : public Component, public IPointerHandler {
public:
    Event<> onClick;
    bool interactable = true;
    /// Also pressed in the input layer on each tap; empty for none.
    std::string inputName;
    /// Tinted by state; null uses the Image on the same object.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Interactable here and in every CanvasGroup above.
    bool IsInteractable() const;
    /// Does what a tap does, if the button is interactable and showing.
    void Click();
    /// Gives this button the selected look; one button is selected at a time.
    void Select();
    bool IsSelected() const;
    /// A pointer went down on it and has not been released.
    bool IsPressed() const;
    /// The mouse is over it.
    bool IsHighlighted() const;
    /// The tint for the current state.
    Color CurrentColor() const;
    Graphic* Target() const;

    void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace torvan
