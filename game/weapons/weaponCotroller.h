#pragma once
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace torvan {

class Animator;
class AudioClip;
class AudioSource;
class InputManager;
class ParticleSystem;
class Rigidbody;
class takeDamage;
struct RaycastHit;

/// One of the player's weapons, on the first child of its slot in the body's weapon list. It
/// fires while its InputManager sees "Fire1" held, at most `fireRate` times a second, from a
/// magazine with a reserve behind it: by a ray that hits at once, or by launching a pooled
/// projectile (through a half-second draw for a bow). R reloads. Hits go to the struck
/// collider's takeDamage.
///
/// What moves on screen is worked out here each frame from the weapon's state, as there are no
/// animation clips: the kick of a shot, the dip of a reload, the pull of a bowstring.
class weaponCotroller : public Component {
public:
    float raycastDistance = 50;  ///< hit-scan range, metres
    float damageAmount = 0;      ///< of one hit-scan hit (per pellet)
    float fireRate = 20;         ///< shots per second at most
    /// Push (newtons, for one step) given to a struck rigid body; for projectiles, their launch
    /// speed is `force` × the physics step.
    float force = 80;
    int magazine = 30;  ///< rounds in the magazine; its value at start is the full magazine
    int amo = 0;        ///< reserve rounds, set at start to magazine × mags
    int mags = 3;       ///< spare magazines at start
    bool isGrounded = true;      ///< the walking animation is allowed
    bool canSpawnBullet = false;  ///< launches `bullet` instead of casting a ray
    bool isCrossBow = false;      ///< the launch goes through the bow's draw
    /// A blade: swings take no rounds and there is nothing to reload.
    bool isMelee = false;
    int pellets = 1;     ///< rays per hit-scan shot
    float spread = 0;    ///< degrees off the aim a pellet may stray
    Ref<Animator> bowAnim;
    Ref<GameObject> fireSpot;  ///< muzzle: origin and direction of shots; a bow's nocked bolt
    Ref<ParticleSystem> flash;
    Ref<GameObject> bulletEffect;  ///< template placed where a hit-scan shot lands
    Ref<GameObject> bullet;        ///< projectile template, taken from the trip's pool
    std::shared_ptr<AudioClip> fireAudioClip, reloadAudioClip, walkingAudioClip, landAudioClip;
    /// The bowstring let go, at the end of the draw (the fire clip is the draw itself).
    std::shared_ptr<AudioClip> bowAudioClip;
    float firePitch = 1;  ///< one shot clip sounds like several guns
    float reloadAnimationTime = 2.5f;

    /// Moved by the kick and the reload; holds the grips the hands go to. None: nothing moves.
    Ref<GameObject> model;
    float recoilKick = 0.04f;   ///< metres the model jumps back on a shot (negative: a thrust)
    float recoilPitch = 5;      ///< degrees the muzzle climbs (negative: the tip dips)
    float recoilRecovery = 10;  ///< 1/s the kick dies away at
    /// The bowstring's nock point, pulled back during the draw.
    Ref<GameObject> bowNock;
    float drawLength = 0.12f;  ///< metres

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    /// Fires once if the weapon is ready: called every frame while fire is held.
    void fire();
    void fireSound();
    void walkSound();
    void reloadSound();
    void landSound();
    /// A new source on this object playing `clip` on demand only.
    AudioSource* spawnAudioSource(std::shared_ptr<AudioClip> clip);

    bool IsReloading() const { return isReloading; }
    int MagazineSize() const { return magazineTamp; }
    /// The receiver the last hit-scan shot struck; none when it struck nothing that takes hits.
    takeDamage* LastHit() const;
    /// The projectile launched last, and whether a bow draw is under way.
    GameObject* LastProjectile() const { return lastBullet.Get(); }
    bool IsDrawing() const { return drawing; }

private:
    void checkHIT(const RaycastHit& hit);
    void CastShot(const Vector3& direction);
    void spawnBullet();
    void Launch();
    void PlaceEffect(const Vector3& point, const Vector3& normal);
    Routine BowRoutine();
    void Pose();

    Ref<Animator> animator;
    Ref<InputManager> inputManager;
    Ref<AudioSource> fireAudioSource, reloadAudioSource, walkAudioSource, landAudioSource, bowAudioSource;
    Ref<takeDamage> takeDmg;
    float reloadTime = 0;
    double readyToFire = 0;  // game seconds of the earliest next shot
    bool isReloading = false;
    int magazineTamp = 30;
    Ref<GameObject> lastBullet;
    Ref<Rigidbody> lastBody;
    Coroutine bowRoutine;
    WaitForSeconds halfSecond{0.5f};
    bool drawing = false;
    float drawStarted = 0;
    float kick = 0;
    bool posed = false;  // the model's rest pose has been read
    Vector3 restPosition;
    Quaternion restRotation;
    Vector3 nockRest;
};

}  // namespace torvan
