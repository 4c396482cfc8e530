#pragma once
#include "engine/core/GameObject.h"

namespace torvan {

/// A notice that puts itself away a moment after it is shown (banners, the damage flash).
class AutoHide : public Component {
public:
    float seconds = 2.5f;  ///< real time, so a notice shown before a pause still goes

    void OnEnable() override { shownFor_ = 0; }
    void Update() override;

private:
    float shownFor_ = 0;
};

}  // namespace torvan
