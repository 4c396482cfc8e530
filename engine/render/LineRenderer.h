#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace torvan {

class Material;

/// A polyline drawn as a ribbon (hoses, bowstrings).
class LineRenderer final : public Component {
public:
    float startWidth = 1;
    float endWidth = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;  ///< false: points are in this object's local space
    bool loop = false;          ///< joins the last point back to the first
    std::shared_ptr<Material> material;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    /// New points start at the origin; shrinking drops the last ones.
    void SetPositionCount(int count);
    /// Logs an error when `index` is out of range.
    void SetPosition(int index, const Vector3& position);
    /// Zero (and an error) when `index` is out of range.
    Vector3 GetPosition(int index) const;
    /// Replaces every point (and the count).
    void SetPositions(const std::vector<Vector3>& positions);
    const std::vector<Vector3>& positions() const { return positions_; }
    /// Both widths at once.
    void SetWidth(float start, float end);

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Vector3> positions_;
};

}  // namespace torvan
