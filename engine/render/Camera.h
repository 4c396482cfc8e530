#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Ray.h"

namespace torvan {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

/// A view into the scene from this object, looking along its forward. Viewport coordinates run
/// 0..1 from the bottom-left; screen coordinates are pixels of the render system's screen.
class Camera final : public Component {
public:
    float fieldOfView = 60;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  ///< half the view's height, metres
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192157f, 0.301961f, 0.47451f, 0.0f};
    float depth = 0;       ///< cameras draw in increasing depth
    int cullingMask = -1;  ///< layers drawn (bit per layer)

    /// The first enabled camera tagged "MainCamera", or null.
    static Camera* main();

    /// Width over height: the screen's unless set.
    float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0; }
    int pixelWidth() const;
    int pixelHeight() const;

    /// World to view space in the OpenGL convention: the camera looks down -Z.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const { return projectionMatrix(aspect()); }
    Matrix4x4 projectionMatrix(float aspectRatio) const;
    /// The same with the far plane pulled in to `farPlane` metres when that is nearer.
    Matrix4x4 projectionMatrix(float aspectRatio, float farPlane) const;

    /// x, y in viewport space; z is the distance in front of the camera (negative behind it).
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    /// z is the distance in front of the camera.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    /// A ray from the near plane through the viewport point (z ignored).
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float aspect_ = 0;
};

}  // namespace torvan
