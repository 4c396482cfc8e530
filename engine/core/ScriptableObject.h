#pragma once
#include "engine/core/Object.h"

namespace torvan {

/// A data asset loaded by Resources: lives in the engine's asset cache until the engine goes,
/// so a Ref to it reads null once it has been unloaded.
class ScriptableObject : public Object {
public:
    ~ScriptableObject() override = default;
};

}  // namespace torvan
