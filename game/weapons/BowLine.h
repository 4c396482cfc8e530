#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class LineRenderer;
class Transform;

/// A bowstring: the line runs from the upper tip through the nock point to the lower tip, wherever
/// the draw has pulled them.
class BowLine : public Component {
public:
    Ref<LineRenderer> line;
    Ref<Transform> upper, midle, lower;

    void Start() override;
    void LateUpdate() override;

private:
    void Follow();
};

}  // namespace torvan
