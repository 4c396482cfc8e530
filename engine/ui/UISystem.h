#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OnScreenInputSource.h"
#include "engine/ui/Rect.h"

namespace torvan {

class Graphic;
class InputSystem;

/// One graphic to draw, with where and in what colour.
struct UiDrawItem {
    const Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;
    Rect rect;    ///< canvas units
    Color color;  ///< the graphic's colour × its button's state tint × the alpha of its groups
};

/// Keeps one engine's canvases and routes pointers to the UI. Draw order is canvas by canvas
/// (lowest sorting order first), and within a canvas the hierarchy read depth first, children
/// in sibling order — so what comes later is on top, and hit tests go the other way round: the
/// top-most raycast-target graphic under the pointer wins, and the pointer goes to the nearest
/// pointer handler at or above it. Inactive objects neither draw nor take pointers.
///
/// Pointer positions are screen pixels with the origin at the lower-left corner and y up (the
/// window layer flips its own). Each pointer call says whether the UI took the pointer: a press
/// over any UI graphic is taken, even with no handler under it (a panel shields what is behind
/// it), and that pointer's moves and release stay with the UI until it lifts. Whatever the UI
/// does not take belongs to the game's own controls.
class UISystem final : public EngineSystem {
public:
    /// The id the window layer uses for the mouse; fingers use their own ids.
    static constexpr int64_t kMousePointer = -1;

    explicit UISystem(Engine& engine);
    ~UISystem() override;
    /// The current engine's UI system, made on first use.
    static UISystem& Get();

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    /// Enabled canvases that draw as layers (roots and nested ones overriding their sorting), in
    /// draw order; valid until the next call.
    const std::vector<Canvas*>& Canvases();

    /// Everything to draw this frame, bottom first; valid until the next call.
    const std::vector<UiDrawItem>& CollectDrawItems();
    /// The object of the top-most raycast-target graphic under a screen point, or null.
    GameObject* Raycast(const Vector2& screen);
    bool IsPointerOverUI(const Vector2& screen) { return Raycast(screen) != nullptr; }

    /// `touch` marks a finger; the first finger shows the touch controls.
    bool PointerDown(int64_t pointerId, const Vector2& screen, bool touch = false);
    bool PointerMove(int64_t pointerId, const Vector2& screen);
    bool PointerUp(int64_t pointerId, const Vector2& screen);
    /// Lets go of every pointer without clicks (focus lost, touches cancelled).
    void CancelPointers();
    /// The pointer went down on UI and is still down.
    bool IsCaptured(int64_t pointerId) const;

    /// A pointer that went down on `handler`'s object is still down.
    bool IsPressing(const Component* handler) const;
    /// The mouse is over `handler`'s object.
    bool IsHovering(const Component* handler) const;

    /// A dialog that has the keyboard and pad to itself while it is up (DialogKeys) comes and
    /// goes; the navigators of the screens beneath stand down while any is up.
    void DialogHasKeys(bool up) { keyDialogs_ += up ? 1 : -1; }
    bool dialogHasKeys() const { return keyDialogs_ > 0; }

    Button* selected() const { return selected_.Get(); }
    void SetSelected(Button* button) { selected_ = button; }

    /// Where buttons with an input name and the touch controls report to the input layer.
    OnScreenInputSource& input() { return *input_; }

    /// Whether the on-screen touch controls show: after the first finger, or when toggled.
    bool touchControlsVisible() const { return touchControlsVisible_; }
    void SetTouchControlsVisible(bool visible) { touchControlsVisible_ = visible; }
    void ToggleTouchControls() { touchControlsVisible_ = !touchControlsVisible_; }

    /// False when a CanvasGroup at or above `object` turns interaction off.
    static bool GroupsAllowInteraction(const GameObject* object);

    void ObjectsDestroyed() override;

private:
    struct Pointer {
        int64_t id = 0;
        bool onUi = false;
        bool touch = false;
        Ref<GameObject> handler;  // captured the press; may be gone
        Ref<Canvas> canvas;       // the canvas the press hit
        Vector2 pressScreen;
        Vector2 lastScreen;
    };
    struct LayerStart {
        Rect parentRect;
        float alpha;
        bool blocks;
    };
    static LayerStart StartOf(const Canvas* canvas);
    struct Hit {
        GameObject* object = nullptr;
        Canvas* canvas = nullptr;
    };
    template <class Visit>
    void Walk(GameObject* object, Canvas* canvas, const Rect& parentRect, float alpha, bool blocks,
              Visit& visit);
    Hit HitTest(const Vector2& screen);
    /// The nearest object at or above `object`, within its canvas, with an enabled pointer handler.
    static GameObject* HandlerFor(GameObject* object);
    static bool PassesFilters(const GameObject* object, const Vector2& screen);
    Pointer* Find(int64_t id);
    void UpdateHover(const Vector2& screen);

    InputSystem* inputSystem_;
    OnScreenInputSource* input_;
    struct Entry {
        Ref<Canvas> canvas;
        uint64_t order = 0;
    };
    std::vector<Entry> canvases_;
    uint64_t registrations_ = 0;
    std::vector<Canvas*> sorted_;
    std::vector<UiDrawItem> drawItems_;
    std::vector<Pointer> pointers_;
    Ref<GameObject> hovered_;
    Ref<Button> selected_;
    bool touchControlsVisible_ = false;
    bool touchSeen_ = false;
    int keyDialogs_ = 0;
};

}  // namespace torvan
