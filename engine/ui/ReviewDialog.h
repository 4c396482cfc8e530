#pragma once
// The desktop's in-app review: a small dialog over the HUD and the menus (under the ads) that
// shows the stars the player just gave, asks for a review on the store page, and offers the
// page or "Not now". It takes the keyboard and the pad while it is up: left and right (the
// arrows, A/D, the stick) move between its two buttons, Space or Enter (the pad's A) presses
// the one in focus, Escape (the pad's B or Start) is "Not now".
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class Button;
class DialogKeys;
class GameObject;
class Text;

class ReviewDialog final : public Component {
public:
    /// Over every HUD and menu canvas, and the ads manager's own panels; under the ads overlay.
    static constexpr int kSortingOrder = 29500;
    static constexpr int kStars = 5;
    static constexpr const char* kTitle = "Thanks for rating Torvan Road!";
    static constexpr const char* kText = "A few words on the store page help other drivers find the road.";
    static constexpr const char* kStoreLabel = "Write a review";
    static constexpr const char* kNotNowLabel = "Not now";

    /// The current engine's dialog, made hidden on first use in the don't-destroy-on-load scene.
    static ReviewDialog& Ensure();

    /// Shows the dialog with `stars` lit. `onStore` runs when the player asks for the store page,
    /// then `onClosed` when the dialog goes, either way. A dialog already up is replaced, its
    /// `onClosed` run first.
    void Open(int stars, std::function<void()> onStore, std::function<void()> onClosed);
    bool showing() const;
    /// Stars lit on the dialog as it shows now.
    int starsShown() const;
    Button* storeButton() const;
    Button* notNowButton() const;
    /// The button the keyboard and pad act on.
    Button* focused() const;

private:
    void Build();
    void Close(bool toStore);

    Ref<GameObject> screen_;
    Ref<GameObject> lit_[kStars];
    Ref<Button> store_;
    Ref<Button> notNow_;
    Ref<DialogKeys> keys_;
    std::function<void()> onStore_;
    std::function<void()> onClosed_;
    bool built_ = false;
};

}  // namespace torvan
