#include "game/menu/QuadBackgroundScroll.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace torvan::Utilities {

void QuadBackgroundScroll::Start() { renderer_ = GetComponent<MeshRenderer>(); }

void QuadBackgroundScroll::LateUpdate() {
    MeshRenderer* renderer = renderer_.Get();
    if (!canRun_ || !renderer || !renderer->isVisible()) return;
    const float travelled = Time::time() * scrollSpeed;
    scroll_ = isYAxis ? Vector2(0, -travelled) : Vector2(travelled, 0);
    renderer->material()->SetMainTextureOffset(scroll_);
}

}  // namespace torvan::Utilities

namespace torvan {

void ScrollingTiles::Start() {
    renderer_ = GetComponent<MeshRenderer>();
    for (int i = 0; i < transform()->childCount(); ++i) rest_.push_back(transform()->GetChild(i)->localPosition());
}

void ScrollingTiles::LateUpdate() {
    MeshRenderer* renderer = renderer_.Get();
    if (!renderer || tileWidth <= 0) return;
    const Vector2 offset = renderer->material()->mainTextureOffset();
    // A texture offset moves the picture the other way on the surface; the fractional part is
    // all that shows, since the pattern repeats every texture width.
    const float along = isYAxis ? offset.y : offset.x;
    const float shift = (along - std::floor(along)) * tileWidth;
    const int count = std::min(transform()->childCount(), static_cast<int>(rest_.size()));
    const float span = tileWidth * static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        Vector3 p = rest_[static_cast<std::size_t>(i)];
        float& axis = isYAxis ? p.y : p.x;
        axis -= shift;
        // Keep the tile within the row's span so the picture wraps rather than emptying out.
        const float first = rest_.front().x - tileWidth * 0.5f;
        if (!isYAxis && axis < first) axis += span;
        if (isYAxis && axis < rest_.front().y - tileWidth * 0.5f) axis += span;
        transform()->GetChild(i)->SetLocalPosition(p);
    }
}

}  // namespace torvan
