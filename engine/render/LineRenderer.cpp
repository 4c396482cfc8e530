/*
 * Keeps the points and widths of a polyline and registers the component with the render system
 * while it is enabled. The point setters only change the stored list. SetPositionCount or
 * SetPositions has to make room before SetPosition can write, since an index past the end is
 * logged and ignored rather than growing the list.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace torvan {

void LineRenderer::SetPositionCount(int count) {
    // Clamped before the cast, because a negative int would turn into a huge size_t: -1 gives an
    // empty line.
    positions_.resize(static_cast<std::size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) +
                   " is out of bounds (positionCount " + std::to_string(positionCount()) + ")");
        return;
    }
    positions_[index] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.GetPosition: index " + std::to_string(index) +
                   " is out of bounds (positionCount " + std::to_string(positionCount()) + ")");
        return Vector3::zero();
    }
    return positions_[index];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions) { positions_ = positions; }

void LineRenderer::SetWidth(float start, float end) {
    startWidth = start;
    endWidth = end;
}

void LineRenderer::OnEnable() { RenderSystem::Get().Register(this); }
void LineRenderer::OnDisable() { RenderSystem::Get().Unregister(this); }

}  // namespace torvan
