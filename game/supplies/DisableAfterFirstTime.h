#pragma once
#include <string>

#include "engine/core/GameObject.h"

namespace torvan {

/// Hides a hint object on every enable after the first one ever, across runs: the object's
/// name followed by "FirstTime" is the preference key that remembers it.
class DisableAfterFirstTime : public Component {
public:
    static constexpr const char* TUT_NAME = "FirstTime";

    /// The preference key of this object.
    std::string Key() const;

    void OnEnable() override;
};

}  // namespace torvan
