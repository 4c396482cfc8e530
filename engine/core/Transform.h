#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace torvan {

enum class Space { World, Self };

/// Position, rotation and scale of a game object relative to its parent. Every object has
/// exactly one, made with it. Angles are in degrees, distances in metres.
class Transform final : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);
    ~Transform() override;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees);

    /// World pose. Worked out once per change of this transform or one above it and kept, so
    /// reading it again is free however deep the object hangs.
    Vector3 position() const {
        if (positionStamp_ != changeStamp_) RefreshPosition();
        return worldPosition_;
    }
    void SetPosition(const Vector3& p);
    Quaternion rotation() const {
        if (rotationStamp_ != changeStamp_) RefreshRotationAndScale();
        return worldRotation_;
    }
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& degrees);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 lossyScale() const {
        if (rotationStamp_ != changeStamp_) RefreshRotationAndScale();
        return worldScale_;
    }
    /// Translation, rotation and scale of the world pose in one matrix, as a renderer draws it.
    const Matrix4x4& worldMatrix() const {
        if (matrixStamp_ != changeStamp_) {
            worldMatrix_ = Matrix4x4::TRS(position(), rotation(), lossyScale());
            matrixStamp_ = changeStamp_;
        }
        return worldMatrix_;
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(const Vector3& direction);

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const;
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    Transform* parent() const { return parent_; }
    /// Re-parents; by default the world pose is kept. Null makes it a root of its scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Null when out of range.
    Transform* GetChild(int index) const;
    /// A direct child by exact name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    /// Set by every change to this transform or one above it; whoever mirrors transforms
    /// (physics, rendering) clears it once it has caught up.
    bool hasChanged = true;
    /// Stamp of the last change to this transform or one above it, from one process-wide
    /// counter, so several mirrors can each tell whether it moved since they last looked.
    uint64_t changeStamp() const { return changeStamp_; }
    /// The newest stamp handed out so far.
    static uint64_t latestChangeStamp();
    /// Bumped by every SetParent anywhere: who mirrors what hangs under what checks it.
    static uint64_t hierarchyStamp();

private:
    friend class GameObject;
    friend class Engine;
    void MarkChanged();
    void RefreshPosition() const;
    void RefreshRotationAndScale() const;
    /// For links changed without a change stamp (an object leaving its parent as it dies).
    void ForgetWorld();

    Vector3 localPosition_ = Vector3::zero();
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t changeStamp_ = 0;
    // The world pose, each part as of the change stamp it was worked out at. No stamp is ever
    // ~0, so a new transform starts out of date.
    static constexpr uint64_t kNoStamp = ~uint64_t{0};
    mutable uint64_t positionStamp_ = kNoStamp;
    mutable uint64_t rotationStamp_ = kNoStamp;
    mutable uint64_t matrixStamp_ = kNoStamp;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_;
    mutable Matrix4x4 worldMatrix_;
};

}  // namespace torvan

#include "engine/core/GameObject.h"
