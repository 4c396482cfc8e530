/*
 * Copies the positions of two transforms into the line's points every frame. A missing end leaves
 * its point as it was, and a line with fewer than two points is left alone.
 */
#include "game/supplies/NozzelLine.h"

#include "engine/render/LineRenderer.h"

namespace torvan {

void NozzelLine::OnEnable() {
    if (LineRenderer* l = line.Get()) l->SetPositionCount(2);
    Draw();
}

void NozzelLine::Update() { Draw(); }

void NozzelLine::Draw() {
    LineRenderer* l = line.Get();
    if (!l || l->positionCount() < 2) return;
    if (const Transform* u = upper.Get()) l->SetPosition(0, u->position());
    if (const Transform* d = lower.Get()) l->SetPosition(1, d->position());
}

}  // namespace torvan
