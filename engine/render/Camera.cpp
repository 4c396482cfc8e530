/*
 * Builds view and projection matrices from a camera's pose and lens settings, and uses them to
 * convert between world, viewport and screen positions. Going out, a point passes through the view
 * matrix, then the projection and its divide by w; coming back, the combined matrix is inverted to
 * give a ray. The screen versions only scale by the pixel size around the viewport ones. Matrices
 * are rebuilt on each call, so changes to the transform or fields count at once.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderSystem.h"

namespace torvan {

Camera* Camera::main() {
    // Walks the weak list rather than cameras(): game code asks for this every frame.
    for (const Ref<Camera>& ref : RenderSystem::Get().cameraRefs())
        if (Camera* c = ref.Get(); c && c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

// Zero or a negative value means no override, so the result follows the screen as it is resized.
float Camera::aspect() const { return aspect_ > 0 ? aspect_ : RenderSystem::Get().screenAspect(); }

int Camera::pixelWidth() const { return RenderSystem::Get().screenWidth(); }

int Camera::pixelHeight() const { return RenderSystem::Get().screenHeight(); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // Rigid inverse of the camera's pose (scale plays no part in a view), then the Z flip that
    // turns the left-handed world into the right-handed view space.
    const Matrix4x4 inverse =
        Matrix4x4::Rotate(Quaternion::Inverse(t->rotation())) * Matrix4x4::Translate(-t->position());
    return Matrix4x4::Scale({1, 1, -1}) * inverse;
}

Matrix4x4 Camera::projectionMatrix(float aspectRatio) const { return projectionMatrix(aspectRatio, farClipPlane); }

Matrix4x4 Camera::projectionMatrix(float aspectRatio, float farPlane) const {
    // `farPlane` can only shorten the view. The floor keeps the depth range from collapsing: near
    // 0.3 with `farPlane` 0.1 gives 0.31.
    const float far = std::max(std::min(farPlane, farClipPlane), nearClipPlane + 0.01f);
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspectRatio;
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, far);
    }
    return Matrix4x4::Perspective(fieldOfView, aspectRatio, nearClipPlane, far);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(position);
    const Matrix4x4 p = projectionMatrix();
    const float x = p(0, 0) * v.x + p(0, 1) * v.y + p(0, 2) * v.z + p(0, 3);
    const float y = p(1, 0) * v.x + p(1, 1) * v.y + p(1, 2) * v.z + p(1, 3);
    float w = p(3, 0) * v.x + p(3, 1) * v.y + p(3, 2) * v.z + p(3, 3);
    // A point level with the camera can bring w to zero; the nudge keeps its sign and avoids
    // dividing by zero.
    if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
    // Maps -1..1 to 0..1, so 0.5 becomes 0.75. View space looks down -Z, hence the negated depth.
    return {(x / w + 1) * 0.5f, (y / w + 1) * 0.5f, -v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Ray ray = ViewportPointToRay(viewport);
    // The ray starts on the near plane; walk it until the point lies `z` in front of the camera.
    const Vector3 forward = transform()->forward();
    // Depth gained per unit along the ray: from 0.3 to 10 at 0.8 per unit takes 12.125 units.
    const float along = Vector3::Dot(ray.direction, forward);
    const float startDepth = Vector3::Dot(ray.origin - transform()->position(), forward);
    if (std::fabs(along) < 1e-7f) return ray.origin;
    return ray.GetPoint((viewport.z - startDepth) / along);
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Matrix4x4 inverse = (projectionMatrix() * worldToCameraMatrix()).inverse();
    const float x = viewport.x * 2 - 1, y = viewport.y * 2 - 1;
    // Depths -1 and 1 are the near and far planes in clip space.
    const Vector3 nearPoint = inverse.MultiplyPoint({x, y, -1});
    const Vector3 farPoint = inverse.MultiplyPoint({x, y, 1});
    return Ray(nearPoint, farPoint - nearPoint);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    const Vector3 v = WorldToViewportPoint(position);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(
        {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), 0});
}

void Camera::OnEnable() { RenderSystem::Get().Register(this); }
void Camera::OnDisable() { RenderSystem::Get().Unregister(this); }

}  // namespace torvan
