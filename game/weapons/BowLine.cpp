#include "game/weapons/BowLine.h"

#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"

namespace torvan {

void BowLine::Start() {
    if (LineRenderer* l = line.Get()) l->SetPositionCount(3);
    Follow();
}

// After everything that moves the bow has moved it this frame, so the string never lags a frame
// behind its tips.
void BowLine::LateUpdate() { Follow(); }

void BowLine::Follow() {
    LineRenderer* l = line.Get();
    if (!l) return;
    if (l->positionCount() != 3) l->SetPositionCount(3);
    const Ref<Transform>* points[] = {&upper, &midle, &lower};
    for (int i = 0; i < 3; ++i)
        if (const Transform* t = points[i]->Get()) l->SetPosition(i, t->position());
}

}  // namespace torvan
