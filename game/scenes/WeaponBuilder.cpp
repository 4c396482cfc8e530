/*
 * Builds the five weapons from boxes and tubes, together with the prefabs for the dart, the bolt
 * and the mark a shot leaves. MakeWeapons makes the shared materials and prefabs first, then runs
 * one Make function per slot and passes each result to Grip, which moves the model to the hand and
 * hands its grip points to the IK. Begin gives each weapon the same root, and the Make functions
 * add the shapes and the fire spot. Slots and tunings share one index order: knife, blowgun,
 * crossbow, shotgun, rifle. StageAiming stands apart: it adds a component that turns the player,
 * brings in a deer and keeps the current weapon firing.
 */
#include "game/scenes/WeaponBuilder.h"

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/Routine.h"
#include "game/hud/GUIManager.h"
#include "game/player/Controller.h"
#include "game/player/InputManager.h"
#include "game/scenes/PlayerBuilder.h"
#include "game/scenes/SceneBuilding.h"
#include "game/scenes/Wildlife.h"
#include "game/trip/ReturnToPool.h"
#include "game/player/SetIK.h"
#include "game/weapons/BowLine.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/WeaponGrips.h"
#include "game/weapons/WeaponTuning.h"
#include "game/weapons/weaponCotroller.h"

namespace torvan {
namespace {

using build::Child;
using build::Solid;

struct Paints {
    std::shared_ptr<Material> steel = Solid("Steel", Color(0.42f, 0.44f, 0.47f, 1));
    std::shared_ptr<Material> blade = Solid("Blade", Color(0.78f, 0.8f, 0.83f, 1));
    std::shared_ptr<Material> wood = Solid("Wood", Color(0.45f, 0.28f, 0.14f, 1));
    std::shared_ptr<Material> darkWood = Solid("DarkWood", Color(0.3f, 0.18f, 0.09f, 1));
    std::shared_ptr<Material> cane = Solid("Cane", Color(0.66f, 0.6f, 0.38f, 1));
    std::shared_ptr<Material> black = Solid("Gunmetal", Color(0.12f, 0.12f, 0.13f, 1));
    std::shared_ptr<Material> fletch = Solid("Fletching", Color(0.85f, 0.2f, 0.15f, 1));
    std::shared_ptr<Material> string = Solid("String", Color(0.9f, 0.88f, 0.8f, 1));
    // Particles: light adds up, dust covers.
    std::shared_ptr<Material> glow = Solid("Glow", Color::white());
    // Both particle materials are plain white, so the colours are left to each system's
    // colorOverLifetime gradient.
    std::shared_ptr<Material> dust = Solid("Dust", Color::white());
};

// Pieces of a model sit close to the eye, in front of the body: they would only throw shadows
// of floating parts onto the road.
MeshRenderer* Part(Scene& scene, GameObject* parent, const char* name, const Vector3& at, std::shared_ptr<Mesh> mesh,
                   const std::shared_ptr<Material>& material, const Vector3& euler = Vector3()) {
    GameObject* o = Child(scene, parent, name, at);
    if (euler != Vector3()) o->transform()->SetLocalEulerAngles(euler);
    // The mesh is given away here, so it can't be used again further down.
    MeshRenderer* r = build::Draw(o, std::move(mesh), material);
    r->castShadows = false;
    return r;
}

// A tube along the model's forward.
MeshRenderer* Tube(Scene& scene, GameObject* parent, const char* name, const Vector3& at, float radius, float length,
                   const std::shared_ptr<Material>& material) {
    // The quarter turn about x lays the cylinder's axis along z. The position given is the tube's
    // middle: the blowgun's tube, 0.9 long at z 0.3, runs from -0.15 to 0.75.
    return Part(scene, parent, name, at, Mesh::Cylinder(radius, length, 10), material, Vector3(90, 0, 0));
}

// The alpha keys are taken from the two colours' own alpha. Passing the same colour twice with
// alpha 0.85 and then 0 keeps the hue and only thins it out.
Gradient Fade(Color from, Color to) {
    Gradient g;
    g.SetKeys({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}});
    return g;
}

// One builder for two looks. The smoky one, used by the blowgun, is a slow, see-through puff that
// grows from 0.03 to 0.1 over 0.35 seconds. The other, for the shotgun and the rifle, is a bright
// burst that shrinks from 0.15 to 0.05 and is gone in 0.07. playOnAwake is not set here, unlike in
// MakeImpact, because the flash stays on the weapon and is played for a shot.
ParticleSystem* MuzzleFlash(Scene& scene, GameObject* parent, const Vector3& at, const Paints& paint, bool smoky) {
    GameObject* o = Child(scene, parent, "Flash", at);
    auto* p = o->AddComponent<ParticleSystem>();
    p->material = smoky ? paint.dust : paint.glow;
    p->blend = smoky ? ParticleBlend::Alpha : ParticleBlend::Additive;
    p->burstCount = smoky ? 6 : 14;
    p->startLifetime = smoky ? 0.35f : 0.07f;
    p->startSpeed = smoky ? 0.6f : 3.5f;
    p->coneAngle = smoky ? 15 : 22;
    p->startSize = smoky ? 0.03f : 0.15f;
    p->endSize = smoky ? 0.1f : 0.05f;
    if (smoky) {
        p->colorOverLifetime = Fade(Color(0.9f, 0.9f, 0.85f, 0.5f), Color(0.9f, 0.9f, 0.85f, 0));
    } else {
        // White-hot, then yellow, gone orange as it dies.
        p->colorOverLifetime.SetKeys({{Color(1, 1, 0.9f, 1), 0}, {Color(1, 0.85f, 0.3f, 1), 0.5f}, {Color(1, 0.45f, 0.1f, 1), 1}},
                                     {{1, 0}, {0.9f, 0.5f}, {0, 1}});
    }
    return p;
}

// Where a shot lands: a puff of dust thrown back off the surface and a few sparks, with the
// thud of the hit. Pooled; back in the pool once the dust has settled.
GameObject* MakeImpact(Scene& scene, const Paints& paint) {
    GameObject* impact = scene.CreatePrefab("BulletImpact");
    auto* dust = impact->AddComponent<ParticleSystem>();
    // An impact has nobody to call Play on it, so the dust and the sparks both start by themselves
    // when it wakes.
    dust->playOnAwake = true;
    dust->material = paint.dust;
    dust->burstCount = 16;
    dust->startLifetime = 0.6f;
    dust->startSpeed = 2.2f;
    dust->coneAngle = 50;
    dust->startSize = 0.05f;
    dust->endSize = 0.22f;
    dust->gravityModifier = 0.3f;
    // The dust leaves quickly and the drag soon slows it, so it bursts off the surface and then
    // hangs.
    dust->drag = 3;
    // Lighter than the ground it comes off: it is unlit, and the sand beside it is in the sun.
    dust->colorOverLifetime = Fade(Color(0.85f, 0.76f, 0.6f, 0.85f), Color(0.85f, 0.76f, 0.6f, 0));
    // The sparks need their own object because their material, blending and timing differ from the
    // dust's.
    GameObject* sparkObject = Child(scene, impact, "Sparks", Vector3());
    auto* sparks = sparkObject->AddComponent<ParticleSystem>();
    sparks->playOnAwake = true;
    sparks->material = paint.glow;
    sparks->blend = ParticleBlend::Additive;
    sparks->burstCount = 6;
    sparks->startLifetime = 0.18f;
    sparks->startSpeed = 5;
    sparks->coneAngle = 60;
    sparks->startSize = 0.035f;
    sparks->endSize = 0.01f;
    sparks->gravityModifier = 1;
    sparks->colorOverLifetime = Fade(Color(1, 0.85f, 0.5f, 1), Color(1, 0.5f, 0.1f, 0));
    auto* thud = impact->AddComponent<AudioSource>();
    thud->clip = SynthClips::Thud();
    thud->spatialBlend = 1;
    thud->SetVolume(0.6f);
    auto* back = impact->AddComponent<ReturnToPool>();
    // Must outlast the longest particles, or they vanish in mid-air: the dust lives 0.6 seconds
    // and the sparks 0.18.
    back->delay = 1;
    // An impact is only an effect. The damage settings of ReturnToPool matter for the projectiles,
    // which use the same component.
    back->canDamage = false;
    return impact;
}

// A dart or a bolt: a real body that flies, drops and hurts what it strikes, back in the pool
// after its delay.
GameObject* MakeProjectile(Scene& scene, const char* name, const WeaponTuning& tuning, float length,
                           const std::shared_ptr<Material>& shaft, const std::shared_ptr<Material>& tail) {
    GameObject* p = scene.CreatePrefab(name);
    Tube(scene, p, "Shaft", Vector3(), 0.006f, length, shaft);
    // The tail scales with the shaft. For the dart, 0.12 long, it is centred at z -0.054 and is
    // 0.0144 long, so it ends at -0.0612, just behind the shaft's own end at -0.06.
    Part(scene, p, "Tail", Vector3(0, 0, -length * 0.45f), Mesh::Box(Vector3(0.03f, 0.03f, length * 0.12f)), tail);
    auto* body = p->AddComponent<Rigidbody>();
    body->mass = tuning.projectileMass;
    body->angularDrag = 1;
    // The collider and the Projectile each keep a radius of their own, so change the two together.
    p->AddComponent<SphereCollider>()->radius = 0.03f;
    p->AddComponent<Projectile>()->radius = 0.03f;
    auto* back = p->AddComponent<ReturnToPool>();
    back->delay = tuning.projectileDelay;
    // Damage and lifetime both come from the tuning of the weapon that fires it, so MakeWeapons
    // must pass the matching entry.
    back->damageAmount = tuning.projectileDamage;
    return p;
}

struct Built {
    // What a Make function hands to Grip. The root stays at the slot's origin and carries the
    // components, while the visible parts hang under the model, which Grip is free to move.
    GameObject* root;
    GameObject* model;
    weaponCotroller* weapon;
};

// The hands' IK, which each weapon points at its grips while it is out.
struct Hands {
    // Either hand stays null when MakeWeapons gets no hands object or finds no SetIK for that
    // side.
    SetIK* right = nullptr;
    SetIK* left = nullptr;
};

// Where, in its slot, every weapon's right grip is held: a little in and down from where the
// right hand hangs, well inside the arm's reach, so the hand closes on it.
constexpr Vector3 kRightGripInSlot(-0.03f, -0.05f, -0.09f);

// After the model is built: it is moved so its right grip is where the hand holds it, and its
// grips, found by name, go to the hands.
void Grip(const Built& b, const Hands& hands) {
    auto* grips = b.root->AddComponent<WeaponGrips>();
    grips->rightHand = hands.right;
    grips->leftHand = hands.left;
    Transform* model = b.model->transform();
    // Solves for the model position that puts the grip at kRightGripInSlot. The blowgun's grip is
    // at (-0.05, -0.045, 0) and its model is not turned, so the model moves to (0.02, -0.005,
    // -0.09). The grip offset is turned by the model's rotation first, which matters for the
    // tilted knife, so a model must have its final rotation before Grip runs.
    if (Transform* r = model->Find("RightGrip"))
        model->SetLocalPosition(kRightGripInSlot - model->localRotation() * r->localPosition());
    if (Transform* r = b.model->transform()->Find("RightGrip")) grips->rightGrip = r;
    // The knife has no LeftGrip, so its leftGrip is left unset.
    if (Transform* l = b.model->transform()->Find("LeftGrip")) grips->leftGrip = l;
}

// Has to run first in each Make function, since the parts hang on the model and the fire spot and
// effects are stored in the weapon it returns.
Built Begin(Scene& scene, GameObject* slot, const WeaponTuning& tuning) {
    GameObject* root = Child(scene, slot, tuning.key, Vector3());
    GameObject* model = Child(scene, root, "Model", Vector3());
    // MakeCrossbow fetches this Animator back from the root to use as its bowAnim.
    root->AddComponent<Animator>();
    root->AddComponent<InputManager>()->controllerType = InputManager::outputType::weaponController;
    auto* weapon = root->AddComponent<weaponCotroller>();
    ApplySpec(tuning, *weapon);
    weapon->model = model;
    return {root, model, weapon};
}

// Usually an empty marker just past the end of the barrel. The crossbow hangs its visible bolt on
// it instead.
GameObject* Muzzle(Scene& scene, GameObject* model, const Vector3& at) { return Child(scene, model, "FireSpot", at); }

Built MakeKnife(Scene& scene, GameObject* slot, const WeaponTuning& tuning, const Paints& paint, GameObject* impact) {
    Built b = Begin(scene, slot, tuning);
    // Held tip forward and a little up, as for a stab.
    b.model->transform()->SetLocalEulerAngles(Vector3(-12, 0, 0));
    Part(scene, b.model, "Handle", Vector3(0.03f, -0.05f, -0.02f), Mesh::Box(Vector3(0.03f, 0.035f, 0.11f)), paint.darkWood);
    Part(scene, b.model, "Guard", Vector3(0.03f, -0.05f, 0.04f), Mesh::Box(Vector3(0.07f, 0.015f, 0.015f)), paint.steel);
    Part(scene, b.model, "Blade", Vector3(0.03f, -0.045f, 0.14f), Mesh::Box(Vector3(0.008f, 0.032f, 0.19f)), paint.blade);
    // At the centre of the handle, so the fist closes around it.
    Child(scene, b.model, "RightGrip", Vector3(0.03f, -0.05f, -0.02f));
    // By the hand, not at the tip: the blade runs from z 0.045 to 0.235 in front of it. The knife
    // gets no flash.
    b.weapon->fireSpot = Muzzle(scene, b.model, Vector3(0.03f, -0.05f, 0.0f));
    b.weapon->bulletEffect = impact;
    return b;
}

Built MakeBlowgun(Scene& scene, GameObject* slot, const WeaponTuning& tuning, const Paints& paint, GameObject* dart) {
    Built b = Begin(scene, slot, tuning);
    Tube(scene, b.model, "Tube", Vector3(-0.05f, -0.03f, 0.3f), 0.014f, 0.9f, paint.cane);
    Tube(scene, b.model, "Mouthpiece", Vector3(-0.05f, -0.03f, -0.14f), 0.02f, 0.05f, paint.darkWood);
    // Slightly wider than the tube, 0.017 against 0.014, or it would be hidden inside it.
    Tube(scene, b.model, "Band", Vector3(-0.05f, -0.03f, 0.3f), 0.017f, 0.03f, paint.darkWood);
    Child(scene, b.model, "RightGrip", Vector3(-0.05f, -0.045f, 0.0f));
    Child(scene, b.model, "LeftGrip", Vector3(-0.05f, -0.045f, 0.32f));
    // Just clear of the tube's end at z 0.75, so the dart starts outside it.
    b.weapon->fireSpot = Muzzle(scene, b.model, Vector3(-0.05f, -0.03f, 0.78f));
    b.weapon->flash = MuzzleFlash(scene, b.model, Vector3(-0.05f, -0.03f, 0.76f), paint, true);
    // The blowgun and the crossbow set bullet, a prefab that flies. The other three set
    // bulletEffect, the impact prefab, instead.
    b.weapon->bullet = dart;
    return b;
}

Built MakeCrossbow(Scene& scene, GameObject* slot, const WeaponTuning& tuning, const Paints& paint, GameObject* bolt) {
    Built b = Begin(scene, slot, tuning);
    GameObject* m = b.model;
    Part(scene, m, "Stock", Vector3(-0.03f, -0.05f, 0.05f), Mesh::Box(Vector3(0.05f, 0.06f, 0.55f)), paint.wood);
    Part(scene, m, "Grip", Vector3(-0.03f, -0.11f, -0.05f), Mesh::Box(Vector3(0.04f, 0.1f, 0.05f)), paint.darkWood,
         Vector3(-20, 0, 0));
    // The limbs sweep back from the front of the stock to the tips the string hangs between.
    Part(scene, m, "LimbLeft", Vector3(-0.15f, -0.03f, 0.28f), Mesh::Box(Vector3(0.25f, 0.02f, 0.025f)), paint.steel,
         Vector3(0, -18, 0));
    Part(scene, m, "LimbRight", Vector3(0.09f, -0.03f, 0.28f), Mesh::Box(Vector3(0.25f, 0.02f, 0.025f)), paint.steel,
         Vector3(0, 18, 0));
    // The tips are placed by hand to match the limbs. The left limb reaches 0.125 from its centre
    // and is turned 18 degrees, so its outer end is near x -0.27, z 0.24. If a limb is moved,
    // turned or resized, its tip must follow or the string floats free.
    GameObject* tipLeft = Child(scene, m, "TipLeft", Vector3(-0.27f, -0.03f, 0.24f));
    GameObject* tipRight = Child(scene, m, "TipRight", Vector3(0.21f, -0.03f, 0.24f));
    // Level with the stock's middle and 0.04 behind the tips, so the string bends back to it in a
    // shallow V even at rest.
    GameObject* nock = Child(scene, m, "Nock", Vector3(-0.03f, -0.02f, 0.2f));
    auto* line = m->AddComponent<LineRenderer>();
    line->material = paint.string;
    line->SetWidth(0.004f, 0.004f);
    auto* bow = m->AddComponent<BowLine>();
    bow->line = line;
    // This bow lies flat, so BowLine's upper and lower ends are its left and right tips.
    bow->upper = tipLeft->transform();
    bow->midle = nock->transform();
    bow->lower = tipRight->transform();
    // The nocked bolt is the fire spot: hidden while it is away, back once the next is nocked.
    GameObject* nocked = Muzzle(scene, m, Vector3(-0.03f, -0.015f, 0.32f));
    // Both pieces are children of the fire spot, so switching that one object off hides the whole
    // bolt. It spans z 0.18 to 0.46, with its rear end about at the nock. The bolt that flies is
    // the separate prefab stored in bullet.
    Tube(scene, nocked, "Bolt", Vector3(), 0.006f, 0.28f, paint.wood);
    Part(scene, nocked, "Fletching", Vector3(0, 0, -0.11f), Mesh::Box(Vector3(0.03f, 0.03f, 0.035f)), paint.fletch);
    Child(scene, m, "RightGrip", Vector3(-0.03f, -0.13f, -0.06f));
    Child(scene, m, "LeftGrip", Vector3(-0.03f, -0.08f, 0.18f));
    b.weapon->fireSpot = nocked;
    b.weapon->bowAnim = b.root->GetComponent<Animator>();
    // The string's middle point follows this object, so moving the nock draws the string with it.
    b.weapon->bowNock = nock;
    b.weapon->bullet = bolt;
    return b;
}

Built MakeShotgun(Scene& scene, GameObject* slot, const WeaponTuning& tuning, const Paints& paint, GameObject* impact) {
    Built b = Begin(scene, slot, tuning);
    GameObject* m = b.model;
    // The barrels are 0.032 apart, twice their radius, so they just touch. Their midline, x
    // -0.029, is the x of the receiver, stock and grips.
    Tube(scene, m, "BarrelLeft", Vector3(-0.045f, -0.02f, 0.33f), 0.016f, 0.6f, paint.black);
    Tube(scene, m, "BarrelRight", Vector3(-0.013f, -0.02f, 0.33f), 0.016f, 0.6f, paint.black);
    Part(scene, m, "Receiver", Vector3(-0.029f, -0.04f, -0.02f), Mesh::Box(Vector3(0.07f, 0.07f, 0.16f)), paint.steel);
    Part(scene, m, "ForeEnd", Vector3(-0.029f, -0.05f, 0.22f), Mesh::Box(Vector3(0.06f, 0.04f, 0.2f)), paint.wood);
    Part(scene, m, "Stock", Vector3(-0.029f, -0.09f, -0.22f), Mesh::Box(Vector3(0.05f, 0.09f, 0.3f)), paint.wood,
         Vector3(12, 0, 0));
    Child(scene, m, "RightGrip", Vector3(-0.029f, -0.09f, -0.08f));
    // Just under the fore-end, whose lower face is at y -0.07, so the left hand supports it from
    // below.
    Child(scene, m, "LeftGrip", Vector3(-0.029f, -0.075f, 0.22f));
    // The barrels end at z 0.63, so the shot and the flash start 0.01 in front of them.
    b.weapon->fireSpot = Muzzle(scene, m, Vector3(-0.029f, -0.02f, 0.64f));
    b.weapon->flash = MuzzleFlash(scene, m, Vector3(-0.029f, -0.02f, 0.64f), paint, false);
    b.weapon->bulletEffect = impact;
    return b;
}

Built MakeRifle(Scene& scene, GameObject* slot, const WeaponTuning& tuning, const Paints& paint, GameObject* impact) {
    Built b = Begin(scene, slot, tuning);
    GameObject* m = b.model;
    Tube(scene, m, "Barrel", Vector3(-0.03f, -0.02f, 0.38f), 0.011f, 0.72f, paint.black);
    Part(scene, m, "Receiver", Vector3(-0.03f, -0.035f, -0.02f), Mesh::Box(Vector3(0.05f, 0.06f, 0.22f)), paint.black);
    Tube(scene, m, "Scope", Vector3(-0.03f, 0.025f, 0.0f), 0.018f, 0.22f, paint.black);
    Part(scene, m, "Magazine", Vector3(-0.03f, -0.09f, 0.02f), Mesh::Box(Vector3(0.03f, 0.08f, 0.05f)), paint.steel);
    Part(scene, m, "Handguard", Vector3(-0.03f, -0.04f, 0.22f), Mesh::Box(Vector3(0.055f, 0.045f, 0.22f)), paint.wood);
    Part(scene, m, "Stock", Vector3(-0.03f, -0.08f, -0.26f), Mesh::Box(Vector3(0.045f, 0.08f, 0.3f)), paint.wood,
         Vector3(10, 0, 0));
    Child(scene, m, "RightGrip", Vector3(-0.03f, -0.08f, -0.1f));
    // Under the handguard, which spans z 0.11 to 0.33 with its lower face at y -0.0625.
    Child(scene, m, "LeftGrip", Vector3(-0.03f, -0.065f, 0.24f));
    // 0.01 past the barrel's end at z 0.74. The flash shares the point.
    b.weapon->fireSpot = Muzzle(scene, m, Vector3(-0.03f, -0.02f, 0.75f));
    b.weapon->flash = MuzzleFlash(scene, m, Vector3(-0.03f, -0.02f, 0.75f), paint, false);
    b.weapon->bulletEffect = impact;
    return b;
}

// The aiming picture's director; see StageAiming.
class AimStage : public Component {
public:
    Ref<GameObject> player;
    Ref<GameObject> deer;  ///< waits, put away, until the player has turned to it

    void Start() override { StartCoroutine(TakeAim()); }

    void Update() override {
        // Nothing happens until TakeAim has finished. After that fire() is called on every frame
        // for whichever weapon the player holds, and a frame without one is skipped.
        weaponCotroller* w = aiming ? AmmoDisplayWeapon() : nullptr;
        if (!w) return;
        if (w->magazine == 0) w->magazine = w->MagazineSize();  // a picture never runs dry
        w->fire();
        // Restarted only once it has stopped emitting, so a running flash is not cut short.
        // Weapons without a flash are passed over.
        if (ParticleSystem* f = w->flash.Get(); f && !f->isEmitting()) f->Play();
    }

private:
    // Looked up afresh on each call, so a change of weapon is picked up. Gives null if the player
    // is gone or has no Controller.
    weaponCotroller* AmmoDisplayWeapon() const {
        const GameObject* who = player.Get();
        const Controller* body = who ? who->GetComponent<Controller>() : nullptr;
        return body ? body->CurrentWeapon() : nullptr;
    }

    Routine TakeAim() {
        // The HUD and the player are looked up only after this wait, so they need not exist when
        // Start runs.
        co_await WaitForSeconds{0.5f};
        if (GUIManager* hud = GUIManager::Instance.Get()) hud->SelectWeapon(4);
        if (GameObject* who = player.Get()) {
            Transform* body = who->transform();
            // Multiplying on the right turns the body about its own up axis, 70 degrees to the
            // left of wherever it was facing.
            body->SetRotation(body->rotation() * Quaternion::Euler(0, -70, 0));
            // Replaces the camera's local rotation with a gaze 8 degrees below level.
            if (Transform* eyes = body->Find("PlayerCamera")) eyes->SetLocalRotation(Quaternion::Euler(8, 0, 0));
            // A deer beyond the shots, out of the reach at which it would notice the player and
            // bolt: the dust comes up in front of it.
            if (GameObject* d = deer.Get()) {
                // Read after the turn above, so the deer is placed along the new heading.
                const Vector3 ahead = body->forward();
                // The body's position is at half its height, so half of PLAYER_HEIGHT comes off to
                // reach the ground the deer stands on.
                const Vector3 feet = body->position() - Vector3(0, PLAYER_HEIGHT * 0.5f, 0);
                // A little left of the aim, so its walk brings it across.
                d->transform()->SetPosition(feet + ahead * 17 - body->right() * 2.5f);
                // Up crossed with ahead points to the player's right: ahead (0, 0, 1) gives (1, 0,
                // 0). The deer starts left of the aim and faces right, side-on to the player.
                d->transform()->SetRotation(Quaternion::LookRotation(Vector3::Cross(Vector3::up(), ahead)));
                // Switched on only after it has been placed, so it is never active at its starting
                // spot.
                d->SetActive(true);
            }
        }
        // Set last, so that no shot is fired before the weapon is chosen and the turn is done.
        aiming = true;
    }

    bool aiming = false;
};

}  // namespace

void StageAiming(Scene& scene, GameObject* player, GameObject* stage) {
    auto* aim = stage->AddComponent<AimStage>();
    aim->player = player;
    GameObject* deer = MakeAnimal(scene, AnimalKind::Deer, LoadWildlifeConfig().deer, nullptr);
    // The deer is built now but stays inactive until TakeAim places it.
    deer->SetActive(false);
    aim->deer = deer;
}

void MakeWeapons(Scene& scene, const std::vector<Ref<GameObject>>& slots, GameObject* hands) {
    // With fewer than five slots no weapon is built at all, rather than just some. Slots beyond
    // the fifth are ignored.
    if (slots.size() < 5) return;
    Hands grip;
    // Each SetIK whose goal is not the left hand counts as the right one, and if two share a side
    // the later one wins.
    if (hands)
        for (SetIK* ik : hands->GetComponents<SetIK>())
            (ik->goal == AvatarIKGoal::LeftHand ? grip.left : grip.right) = ik;
    // The tunings are picked by position, so their order must match the slots'.
    const auto categories = LoadWeaponTunings();
    const Paints paint;
    // One impact prefab serves the knife, the shotgun and the rifle.
    GameObject* impact = MakeImpact(scene, paint);
    // Uses entry 1, the same tuning as the blowgun that fires it. The bolt likewise shares entry 2
    // with the crossbow.
    GameObject* dart = MakeProjectile(scene, "Dart", categories[1], 0.12f, paint.cane, paint.fletch);
    GameObject* bolt = MakeProjectile(scene, "Bolt", categories[2], 0.3f, paint.wood, paint.fletch);
    // The weapon is complete before Grip starts, which it must be, because Grip finds the grip
    // points by name among the model's children.
    Grip(MakeKnife(scene, slots[0].Get(), categories[0], paint, impact), grip);
    Grip(MakeBlowgun(scene, slots[1].Get(), categories[1], paint, dart), grip);
    Grip(MakeCrossbow(scene, slots[2].Get(), categories[2], paint, bolt), grip);
    Grip(MakeShotgun(scene, slots[3].Get(), categories[3], paint, impact), grip);
    Grip(MakeRifle(scene, slots[4].Get(), categories[4], paint, impact), grip);
}

}  // namespace torvan
