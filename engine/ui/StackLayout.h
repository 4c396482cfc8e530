#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace torvan {

/// Lays the active children of its object out one after another, in sibling order, each at its
/// own size: a column going down or up, or a row going left or right. A hidden child takes no
/// room, so what shows closes up instead of leaving a hole, and whatever is added to the object
/// takes its turn at the end without anyone working out coordinates.
///
/// The first child sits `padding` in from the stack's start edge; across the stack, children
/// line up by `crossAlign` (0 the left or bottom edge, 1 the right or top). With `fitContent`
/// the stack takes the size of what it holds (plus padding), so stacks nest: a row of buttons
/// inside a column of panels. Children are placed each LateUpdate, inner stacks first.
class StackLayout : public Component {
public:
    enum class Direction { Down, Up, Left, Right };

    Direction direction = Direction::Down;
    float spacing = 12;
    float padding = 0;
    float crossAlign = 0;
    bool fitContent = false;
    /// Only the most recently shown child stays shown: a newer one hides the older (notices that
    /// would otherwise pile up over the view).
    bool oneAtATime = false;

    // At once on showing too: a panel shown during a frame is drawn (and tapped) laid out, though
    // its own LateUpdate only runs from the next frame.
    void OnEnable() override { Arrange(); }
    void LateUpdate() override { Arrange(); }
    /// Places the children now (stacks among them first) and, with `fitContent`, sizes itself.
    void Arrange();
    /// The size of what the stack holds, padding included.
    Vector2 ContentSize() const;

private:
    void KeepNewestShown();

    Ref<GameObject> shown_;
};

}  // namespace torvan
