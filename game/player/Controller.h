#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace torvan {

class CharacterController;
class InputManager;
class Rigidbody;
class weaponCotroller;
struct RaycastHit;

/// The on-foot player's first-person body. Each physics step it walks the capsule by the body's
/// input, pulls it down with its own gravity, turns the body for yaw and the camera (and, half as
/// far, the spine) for pitch. It also shows one weapon of its list at a time.
class Controller : public Component {
public:
    /// A body on this layer switches this component off when it starts.
    static constexpr int DISABLED_LAYER = 17;
    /// Quaternion x of the camera's local rotation beyond which looking further is refused
    /// (about 89 degrees up or down).
    static constexpr float PITCH_LIMIT = 0.7f;
    /// Vertical speed that keeps a grounded capsule pressed to the ground, m/s.
    static constexpr float GROUND_SNAP_SPEED = -2.0f;
    /// m/s at which a body that came down on something physics moves (the car) slides off it.
    static constexpr float OFF_BODY_SPEED = 4.0f;
    /// Metres under the feet that still count as standing on the ground under the body's middle.
    static constexpr float FIRM_GROUND_REACH = 0.25f;

    Ref<torvan::InputManager> inputManager;  ///< found at start on this object
    Ref<GameObject> camerObject;             ///< the first-person camera, pitched by look input
    Ref<GameObject> spine;                   ///< pitched by half the camera's amount
    /// One entry per weapon in weapon-index order (knife, blowgun, crossbow, shotgun, rifle); an
    /// entry's first child carries that weapon's controller. Entries may be empty.
    std::vector<Ref<GameObject>> weapons = std::vector<Ref<GameObject>>(4);
    /// Jump height, metres: the take-off speed is √(jumpForce × −2 × gravityForce).
    float jumpForce = 200;
    float movementSpeed = 12;        ///< m/s at full stick deflection
    float gravityForce = -9.81f;     ///< m/s², vertical
    float mouseSensitivity = 0.34f;  ///< degrees per unit of look axis per physics step
    float health = 100;              ///< the body's own hit points, for SetHealth
    int weaponIdicator = 0;          ///< the weapon shown last
    Ref<Controller> c;               ///< this component, found at start

    void Start() override;
    /// Getting into the car puts the body away, and that frees the pointer; while the body is
    /// about, each frame asks for it, so the first click in the view captures it.
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

    /// Shows weapon `index` and makes its controller the current weapon, hiding the others; a
    /// negative index hides them all and leaves the current weapon and the indicator as they were.
    void switchWeapons(int index);
    /// The controller of the weapon shown last (possibly put away since); none before the first.
    weaponCotroller* CurrentWeapon() const;
    /// Takes off when standing on something; does nothing in the air.
    void jump();
    /// Takes `value` hit points; the body's object is destroyed when they run out.
    void SetHealth(float value);
    void die();
    /// Accepted and ignored: nothing on the body shows ammo.
    void setUiAmmo(int magazine, int reserve);

    /// Whether something (not a trigger) lies just under the capsule to take off from; the top
    /// of a body physics moves (the car, a loose can) is not.
    bool IsGrounded() const;
    /// The vertical speed the body's own gravity has reached, m/s (negative falling).
    float VerticalSpeed() const { return gravity.y; }
    /// The last planar move direction (body right × horizontal + forward × vertical).
    Vector3 MovementVector() const { return movementVector; }

private:
    bool GroundUnderFeet(RaycastHit& hit) const;
    /// The body of what was hit if physics moves it (not kinematic), else null.
    static const Rigidbody* MovingBody(const RaycastHit& hit);
    /// Whether static ground lies straight under the body's middle, within FIRM_GROUND_REACH
    /// of its feet.
    bool FirmGroundBelow() const;

    Ref<CharacterController> controller_;
    Ref<weaponCotroller> currentWeapon;
    float stepOffset_ = 0;  // the capsule's own, used only while it stands on something
    Vector3 movementVector;
    Vector3 gravity;
};

}  // namespace torvan
