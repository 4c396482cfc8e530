#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/InputDevice.h"
#include "engine/input/KeyBindings.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace torvan {

/// The keys the player has bound (the keyboard source's), or the defaults where there is none.
const KeyBindings& CurrentBindings();

/// What the player sees of the tutorial overlay: the screen dimmed around the current step's
/// target, a frame on the target, and the step's text in a popup with Next and close. It only
/// mirrors TutorialOverlay (which keeps the steps and hears the buttons through the input layer),
/// once a frame after it has run. While a step shows, the dim takes every tap except on the
/// framed target; a tap there reaches the target's own button when the step allows it. A step
/// that waits for a tap on a target that is not on screen would leave the player stuck, so it
/// offers Next instead, which counts as that tap.
class TutorialOverlayView : public Component {
public:
    /// Shown while a tutorial shows or fades out.
    Ref<GameObject> view;
    /// Fades with the overlay's opacity.
    Ref<CanvasGroup> group;
    /// The four dim pieces around the target (the whole screen when there is none).
    Ref<RectTransform> dimTop, dimBottom, dimLeft, dimRight;
    /// The frame on the target; also the tap area passed through to it.
    Ref<RectTransform> highlight;
    Ref<RectTransform> popup;
    Ref<Text> stepText;
    Ref<Button> nextButton;
    Ref<GameObject> closeButton;
    /// Canvas units between the target's edge and the frame.
    /// Less than the HUD regions' spacing, so the frame stays off the target's neighbours.
    float highlightPadding = 6;
    /// Canvas units between the popup and what it keeps clear of.
    float popupMargin = 12;
    /// The popup rests on top of this (the HUD's bottom-centre region), on any canvas; at the
    /// screen's foot without it.
    Ref<RectTransform> floor;

    void LateUpdate() override;
    /// The player tapped the frame: a clickable step hands the tap to the target's button.
    void OnTargetTapped();
    /// Where the current target lies on this view's canvas, padded; false when the step has no
    /// target on screen (none named, not found, hidden, or not a UI object).
    bool TargetRect(Rect& out) const;

private:
    void Layout(const Rect* target);
    std::string shownName_;
    int shownIndex_ = -1;
    InputDevice shownDevice_ = InputDevice::KeyboardMouse;
    /// Where `other` lies on this view's canvas; false when it is hidden or on no canvas.
    bool OnThisCanvas(const RectTransform* other, Rect& out) const;
};

}  // namespace torvan
