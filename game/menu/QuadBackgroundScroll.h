#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"

namespace torvan::Utilities {

/// Scrolls the texture of its object's renderer with the game clock while a camera sees it: the
/// offset is worked out from the elapsed game time, so a paused game holds the picture still
/// and it carries on from the same place.
class QuadBackgroundScroll : public Component {
public:
    float scrollSpeed = 0.25f;  ///< texture widths per game second
    bool isYAxis = false;

    bool canRun() const { return canRun_; }

    void Start() override;
    void OnBecameVisible() override { canRun_ = true; }
    void OnBecameInvisible() override { canRun_ = false; }
    void LateUpdate() override;

private:
    Ref<MeshRenderer> renderer_;
    Vector2 scroll_;
    bool canRun_ = false;
};

}  // namespace torvan::Utilities

namespace torvan {

/// Draws a scrolling texture's pattern with objects, for a renderer that has no textures: the
/// children are laid out in a row of tiles `tileWidth` apart along x and slide with the main
/// texture offset of the renderer on this object, wrapping round so the row never runs out.
class ScrollingTiles : public Component {
public:
    float tileWidth = 10;  ///< metres, one texture width on the background
    bool isYAxis = false;

    void Start() override;
    void LateUpdate() override;

private:
    Ref<MeshRenderer> renderer_;
    std::vector<Vector3> rest_;
};

}  // namespace torvan
