#pragma once
#include "engine/core/Component.h"

namespace torvan {

/// The ears of the scene (usually on the camera). The static volume and pause belong to the
/// current engine and apply to every source.
class AudioListener final : public Component {
public:
    /// Global volume, 0..1.
    static float volume();
    static void SetVolume(float volume);
    /// While set, every source holds where it is (sources with ignoreListenerPause go on).
    static bool pause();
    static void SetPause(bool paused);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace torvan
