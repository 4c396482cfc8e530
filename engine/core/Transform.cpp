/*
 * Keeps a tree of poses in which the local position, rotation and scale are the source and world
 * values are derived from them. World setters convert into the parent's space and then go through
 * the local setters. Each change stamps the whole subtree through MarkChanged, and the Refresh
 * methods record the stamp their kept world values belong to. SetParent keeps both sides of a link
 * in step and passes scene and active state on.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace torvan {
namespace {

// Shared by all transforms, so a later change anywhere has a higher stamp.
uint64_t g_changeStamp = 0;
// Advances when SetParent changes a link; reordering siblings leaves it alone.
uint64_t g_hierarchyStamp = 0;

// An axis scaled to 0 cannot be undone, so it yields 0 instead of infinity: undoing scale (2, 0,
// 1) on (4, 5, 6) gives (2, 0, 6).
float SafeInverse(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }

Vector3 InverseScale(const Vector3& s, const Vector3& v) {
    return Vector3(v.x * SafeInverse(s.x), v.y * SafeInverse(s.y), v.z * SafeInverse(s.z));
}

}  // namespace

// The hierarchy links are rebuilt by Instantiate; a copy starts unparented.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() = default;

uint64_t Transform::latestChangeStamp() { return g_changeStamp; }

uint64_t Transform::hierarchyStamp() { return g_hierarchyStamp; }

// A child's world pose depends on its ancestors, so it needs a new stamp even though its local
// fields stay the same. From stamp 10, a parent with two leaf children takes 11 and they take 12
// and 13.
void Transform::MarkChanged() {
    hasChanged = true;
    changeStamp_ = ++g_changeStamp;
    for (Transform* c : children_) c->MarkChanged();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkChanged();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalizing here keeps rounding from building up over repeated Rotate calls.
    localRotation_ = q.normalized();
    MarkChanged();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkChanged();
}

void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

// The same arithmetic as working the pose out afresh on every call, so a kept pose is exactly
// what a fresh one would be; the parent's own kept pose makes rotation and scale one step each.
void Transform::RefreshPosition() const {
    worldPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    positionStamp_ = changeStamp_;
}

void Transform::RefreshRotationAndScale() const {
    if (parent_) {
        worldRotation_ = parent_->rotation() * localRotation_;
        // Scales multiply per axis, 2 under 2 giving 4; skew from a rotated child under an uneven
        // scale is not represented.
        worldScale_ = Vector3::Scale(parent_->lossyScale(), localScale_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    rotationStamp_ = changeStamp_;
}

// Drops the kept world values of the subtree without a new change stamp or hasChanged, so it does
// not read as a movement.
void Transform::ForgetWorld() {
    positionStamp_ = rotationStamp_ = matrixStamp_ = kNoStamp;
    for (Transform* c : children_) c->ForgetWorld();
}

// Under an unrotated parent at (10, 0, 0) with scale 2, the world point (14, 0, 0) is stored as
// local (2, 0, 0).
void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}


void Transform::SetRotation(const Quaternion& q) {
    // Solves parent * local = q for local, hence the inverse on the left.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Stamps the subtree once, where calling the two setters would walk it twice.
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = q.normalized();
    MarkChanged();
}


void Transform::SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

// Scales, rotates, then moves, and repeats that in each ancestor. At (1, 0, 0) with scale 2 and no
// rotation, the point (3, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, from the root down: (7 - 1) / 2 is 3 again.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    return InverseScale(localScale_, Quaternion::Inverse(localRotation_) * (p - localPosition_));
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(rotation()) * world;
}

// Like TransformPoint without the move, so it suits offsets; scale still changes their length.
Vector3 Transform::TransformVector(const Vector3& local) const {
    Vector3 v = localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformVector(v) : v;
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    Vector3 v = parent_ ? parent_->InverseTransformVector(world) : world;
    return InverseScale(localScale_, Quaternion::Inverse(localRotation_) * v);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::World)
        SetPosition(position() + translation);
    else
        SetPosition(position() + TransformDirection(translation));
}

// The side of the product picks the axes: a turn on the right is about the object's own axes, one
// on the left about the world's.
void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    Quaternion r = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetRotation(rotation() * Quaternion::AngleAxis(degrees, axis));
    else
        SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

// Turns the offset from the point and the orientation by the same rotation. Half a turn about the
// y axis through the origin takes (2, 0, 0) to (-2, 0, 0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 dir = worldPosition - position();
    // A target closer than a millionth of a unit gives no usable direction, so the rotation is
    // kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Descends one name per slash: "Arm/Hand" looks for Arm among the children, then for Hand under
// it. The first child with a matching name is final: if it has no Hand, a second Arm is not tried.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // Only an empty path ends where it began, and it finds nothing.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

// A transform counts as a child of itself, which is how SetParent also refuses to parent an object
// to itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal: of four children three remain, so 3 is the last place and a
    // larger index means the same.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->childCount());
}

void Transform::DetachChildren() {
    // Iterates over a copy because each SetParent call erases from children_.
    auto children = children_;
    for (Transform* c : children) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A loop in the tree would keep root() and MarkChanged from ever ending.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Cannot parent '" + gameObject()->name + "' under its own child '" + newParent->gameObject()->name + "'");
        return;
    }
    // The world pose must be read while the old parent is still linked.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::find(s.begin(), s.end(), this));
    }
    parent_ = newParent;
    ++g_hierarchyStamp;
    if (parent_) parent_->children_.push_back(this);
    // Solves for the local pose that gives the old world pose: at world (5, 0, 0), under a plain
    // parent at (2, 0, 0), the local position becomes (3, 0, 0). Otherwise the local values stay
    // and the object moves with its new parent.
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * worldRot).normalized() : worldRot;
        localScale_ = parent_ ? InverseScale(parent_->lossyScale(), worldScale) : worldScale;
    }
    MarkChanged();
    GameObject* go = gameObject();
    // A new parent passes on its scene and prefab flag; a detached object keeps the ones it had.
    if (parent_) go->engine_->AdoptIntoScene(go, parent_->gameObject()->scene_, parent_->gameObject()->isPrefab_);
    go->RecomputeActive();
}

}  // namespace torvan
