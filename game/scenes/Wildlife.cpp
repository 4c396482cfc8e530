/*
 * Builds deer and boars from a figure, physics, leg rigs and AI, and scatters them over the
 * patches of road so that each has room for its route. MakeWildlife runs the sequence: it
 * configures the layers, gives the player and car their health, reads the settings once, then
 * fills one patch after another from a single random sequence. PlaceAnimals picks the spots and
 * calls MakeAnimal, then hands each animal to the patch's AnimalRange and, where there is one, its
 * ResetObjects. StageHunt uses the same settings and builder, but sets a deer and a boar in front
 * of the player outside any patch.
 */
#include "game/scenes/Wildlife.h"

#include <cmath>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/animals/AnimalAI.h"
#include "game/animals/AnimalGait.h"
#include "game/animals/AnimalRange.h"
#include "game/animals/AnimalLayers.h"
#include "game/animals/DamageAnimal.h"
#include "game/animals/DamagePlayer.h"
#include "game/player/FootIKSmooth.h"
#include "game/player/PlayerHealth.h"
#include "game/player/takeDamage.h"
#include "game/scenes/PlayerBuilder.h"
#include "game/scenes/SceneBuilding.h"
#include "game/trip/ResetObjects.h"

namespace torvan {
namespace {

using build::Child;

constexpr float kPatchLength = 3000;  // metres along the road
// A route runs from 35 m behind its animal to 35 m and a stride ahead, up to 8 m to either side.
constexpr float kRouteBehind = AnimalAI::OFFSET_Z + 3;
constexpr float kRouteAhead = AnimalAI::OFFSET_Z + 8;
constexpr float kRouteSide = AnimalAI::OFFSET_X + 3;

// Fills one species' settings from its own JSON object. The fields already hold their defaults
// when this is called, and a rejected number is logged and does not stop the ones after it.
void ReadSettings(const nlohmann::json& j, const char* file, AnimalSettings& s) {
    auto number = [&](const char* key, double lo, double hi, float& field) {
        std::string problem;
        if (!Resources::ReadNumber(j, file, key, lo, hi, field, problem)) Log::Warning(problem + "; using the default");
    };
    number("walkSpeed", 0.1, 30, s.walkSpeed);
    number("attackDistance", 0, 200, s.attackDistance);
    number("Health", 1, 100000, s.Health);
    number("walkRotationSpeed", 1, 3600, s.walkRotationSpeed);
    number("biteDamage", 0, 1000, s.biteDamage);
    number("biteDelay", 0.05, 60, s.biteDelay);
}

// Sets the layer on the object and all its descendants at the moment of the call. Children added
// afterwards are not covered and must be given their layer themselves, as MakeAnimal does for the
// forequarters and the mouth.
void SetLayer(GameObject* o, int layer) {
    o->layer = layer;
    Transform* t = o->transform();
    for (int i = 0; i < t->childCount(); ++i) SetLayer(t->GetChild(i)->gameObject(), layer);
}

// Presents one pair of an animal's legs as the left and right leg of a humanoid rig, so that the
// foot placement used for people can work on hooves. A humanoid has only two legs, so a
// four-legged figure needs two calls with different holders. The left and right arguments index
// the figure's legs, knees and hooves alike, so those three must be in the same order.
Animator* LegRig(GameObject* holder, const AnimalFigure& f, int left, int right) {
    auto* rig = holder->AddComponent<Animator>();
    using B = HumanBodyBones;
    auto bones = [&](int leg, B upper, B lower, B end) {
        const auto i = static_cast<std::size_t>(leg);
        rig->SetBoneTransform(upper, f.legs[i]->transform());
        rig->SetBoneTransform(lower, f.knees[i]->transform());
        rig->SetBoneTransform(end, f.hooves[i]->transform());
    };
    bones(left, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot);
    bones(right, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot);
    auto* feet = holder->AddComponent<FootIKSmooth>();
    // The foot target is raised by half the hoof's height, since the hoof itself stands in for the
    // foot bone.
    feet->offsetFoot = Vector3(0, HOOF_HEIGHT * 0.5f, 0);
    feet->RayMask = animal_layers::GroundMask();
    feet->DebugEnable = false;
    feet->FootLeft = f.hooves[static_cast<std::size_t>(left)]->transform();
    feet->FootRight = f.hooves[static_cast<std::size_t>(right)]->transform();
    return rig;
}

}  // namespace

// Starts from the struct's built-in values and overwrites them with what the file supplies, so a
// missing file or a file whose top level is not an object still gives a usable configuration.
WildlifeConfig LoadWildlifeConfig() {
    WildlifeConfig c;
    auto loaded = Resources::LoadJson("config/animals");
    if (!loaded) {
        Log::Warning("config/animals not read (" + loaded.error() + "); using built-in values");
        return c;
    }
    const nlohmann::json& j = loaded.value();
    if (!j.is_object()) return c;
    const char* file = "config/animals.json";
    std::string problem;
    // The ReadNumber call is the argument, so it has already filled in problem by the time this
    // body reads it. One string can therefore serve all the reads.
    auto check = [&](bool ok) {
        if (!ok) Log::Warning(problem + "; using the default");
    };
    check(Resources::ReadNumber(j, file, "animalsPerPatch", 0, 100, c.animalsPerPatch, problem));
    check(Resources::ReadNumber(j, file, "boarEvery", 1, 100, c.boarEvery, problem));
    check(Resources::ReadNumber(j, file, "nearestToRoad", 12, 150, c.nearestToRoad, problem));
    check(Resources::ReadNumber(j, file, "farthestFromRoad", 12, 190, c.farthestFromRoad, problem));
    check(Resources::ReadNumber(j, file, "clearOfStart", 0, 1000, c.clearOfStart, problem));
    check(Resources::ReadNumber(j, file, "wakeDistance", 20, 5000, c.wakeDistance, problem));
    // The two distances are range-checked separately, so they can arrive crossed. With nearest 100
    // and farthest 60, farthest becomes 100 and the animals all stand exactly 100 m out.
    if (c.farthestFromRoad < c.nearestToRoad) c.farthestFromRoad = c.nearestToRoad;
    if (auto it = j.find("deer"); it != j.end()) ReadSettings(*it, file, c.deer);
    if (auto it = j.find("boar"); it != j.end()) ReadSettings(*it, file, c.boar);
    return c;
}

// Assembles one animal at the scene's top level; the caller positions and parents it. The root
// carries the body, the AI and the hind-leg rig, while the visible figure hangs below it as a
// child. The settings are copied in here, so changing them later does not affect animals already
// made.
GameObject* MakeAnimal(Scene& scene, AnimalKind kind, const AnimalSettings& s, GameObject* meatTemplate) {
    const bool boar = kind == AnimalKind::Boar;
    GameObject* root = scene.CreateGameObject(boar ? "Boar" : "Deer");
    AnimalFigure f = MakeAnimalFigure(scene, kind, "Figure");
    f.root->transform()->SetParent(root->transform(), false);

    // The body the car and bullets meet, and under it a rounded keel that rides over the road's
    // edge instead of catching on it. Turning is the state machine's, never the physics'.
    auto* body = root->AddComponent<Rigidbody>();
    body->mass = boar ? 90.0f : 70.0f;
    body->constraints = RigidbodyConstraints::FreezeRotation;
    auto* trunk = root->AddComponent<BoxCollider>();
    trunk->size = f.bodySize;
    trunk->center = f.bodyCenter;
    auto* keel = root->AddComponent<CapsuleCollider>();
    keel->direction = 2;
    // The keel lies along z with its underside at the root's y = 0. Its radius is capped so that
    // its top stays at or below the trunk's centre: a centre at 0.5 m gives a radius of 0.25 m,
    // and one at 0.8 m would give 0.4 m but is held to 0.3 m.
    keel->radius = Mathf::Min(0.3f, f.bodyCenter.y * 0.5f);
    keel->height = f.bodySize.z;
    keel->center = Vector3(0, keel->radius, 0);
    root->AddComponent<takeDamage>()->pType = takeDamage::playerType::AI;
    // The skull has its own collider and takeDamage, so a hit there is told apart as a head hit
    // from one on the trunk.
    auto* skull = f.skull->AddComponent<BoxCollider>();
    skull->size = f.skullSize;
    auto* headShot = f.skull->AddComponent<takeDamage>();
    headShot->pType = takeDamage::playerType::AI;
    headShot->damageType = takeDamage::collisionType::head;
    // This has to come after the figure is attached, so that its parts are reached, and before the
    // mouth is made, because it would overwrite the mouth's Bite layer.
    SetLayer(root, animal_layers::Animal);

    auto* anim = LegRig(root, f, 2, 3);  // the hind legs; the forelegs have a rig of their own
    auto* trunkDrawn = f.body->GetComponent<MeshRenderer>();
    anim->cullIKBy = trunkDrawn;
    anim->AddState(0, AnimalAI::ANIM_IDLE, 1.5f);
    anim->AddState(0, AnimalAI::ANIM_WALK, 1);
    anim->AddState(0, AnimalAI::ANIM_RUN, 0.6f);
    anim->AddState(0, AnimalAI::ANIM_ATTACK, 0.6f, false);
    anim->AddState(0, AnimalAI::ANIM_DIE, 1, false);
    anim->layers[0].ikPass = true;
    // A bite is one lunge; the charge goes on at a run until the next.
    anim->AddTransition(0, AnimatorStateTransition{.from = AnimalAI::ANIM_ATTACK, .to = AnimalAI::ANIM_RUN, .exitTime = 1});
    // The second rig needs an object of its own because the root already holds the hind legs'
    // Animator and FootIKSmooth. It gets just an idle state with the IK pass on; walking,
    // attacking and dying are states of the root's rig alone.
    GameObject* fore = Child(scene, root, "Forequarters", Vector3());
    fore->layer = animal_layers::Animal;
    auto* foreRig = LegRig(fore, f, 0, 1);
    foreRig->cullIKBy = trunkDrawn;
    foreRig->AddState(0, AnimalAI::ANIM_IDLE);
    foreRig->layers[0].ikPass = true;

    auto* gait = root->AddComponent<AnimalGait>();
    // The gait is given the figure below the root, not the root itself, which carries the
    // Rigidbody.
    gait->figure = f.root->transform();
    gait->head = f.head->transform();
    for (std::size_t i = 0; i < 4; ++i) gait->legs[i] = f.legs[i]->transform();
    // Stride scales with the figure, so a 1.5 m long animal covers 1.8 m per stride.
    gait->strideLength = f.length * 1.2f;

    auto* ai = root->AddComponent<AnimalAI>();
    ai->AIType = boar ? EAIType::attack : EAIType::none;
    ai->walkSpeed = s.walkSpeed;
    ai->attackDistance = s.attackDistance;
    ai->Health = s.Health;
    ai->walkRotationSpeed = s.walkRotationSpeed;
    ai->meatTemplate = meatTemplate;

    // Only a boar whose figure has a snout gets a mouth; biteDamage and biteDelay go unused for a
    // deer. The trigger sphere reaches 0.08 + 0.22 = 0.30 m in front of the snout's origin.
    if (boar && f.snout) {
        GameObject* mouth = Child(scene, f.snout, "Mouth", Vector3(0, 0, 0.08f));
        mouth->layer = animal_layers::Bite;
        auto* reach = mouth->AddComponent<SphereCollider>();
        reach->radius = 0.22f;
        reach->isTrigger = true;
        auto* bite = mouth->AddComponent<DamagePlayer>();
        bite->damageAmount = s.biteDamage;
        bite->delay = s.biteDelay;
    }
    return root;
}

// Divides the patch's length into equal stretches, one per animal, and tries to find a clear spot
// in each. Fewer animals than configured may come back, since a crowded stretch is left empty.
std::vector<GameObject*> PlaceAnimals(Scene& scene, GameObject* patchRoot, GameObject* meatTemplate,
                                      const Vector3& keepClearOf, const WildlifeConfig& config, RandomState& random) {
    std::vector<GameObject*> placed;
    // Leaving here for a count of zero, which the config allows, also keeps the spacing below from
    // dividing by zero.
    if (!patchRoot || config.animalsPerPatch <= 0) return placed;
    const Vector3 origin = patchRoot->transform()->position();

    // What stands on the patch already (props, pumps): a route must keep off it.
    struct Obstacle {
        float x, z, radius;
    };
    std::vector<Obstacle> obstacles;
    for (const BoxCollider* box : patchRoot->GetComponentsInChildren<BoxCollider>(true)) {
        if (box->isTrigger || box->size.x > 50 || box->size.z > 50) continue;  // ground, road, triggers
        const Vector3 at = box->transform()->position() - origin;
        // Half the longer side serves as a radius, so the box is treated as a circle whichever way
        // it is turned.
        obstacles.push_back({at.x, at.z, 0.5f * Mathf::Max(box->size.x, box->size.z)});
    }
    // Takes patch coordinates and tests the whole route, not just the standing place. With 8 m to
    // the side, 35 m behind and 40 m ahead, a prop of radius 1 m rules out a spot if it lies
    // within 9 m sideways and between 36 m behind and 41 m ahead.
    auto clear = [&](float x, float z) {
        for (const Obstacle& o : obstacles)
            if (std::abs(o.x - x) < kRouteSide + o.radius && o.z > z - kRouteBehind - o.radius &&
                o.z < z + kRouteAhead + o.radius)
                return false;
        const Vector3 world = origin + Vector3(x, 0, z);
        // Height is dropped on both sides, so only ground distance counts. The route's forward
        // reach is added so that an animal walking towards the start still keeps clearOfStart from
        // it: 100 m configured means standing at least 140 m away when the reach is 40 m.
        return Vector3::Distance(Vector3(world.x, 0, world.z), Vector3(keepClearOf.x, 0, keepClearOf.z)) >=
               config.clearOfStart + kRouteAhead;
    };

    auto* reset = patchRoot->GetComponent<ResetObjects>();
    auto* range = patchRoot->GetComponent<AnimalRange>();
    if (!range) range = patchRoot->AddComponent<AnimalRange>();
    range->wakeDistance = config.wakeDistance;
    // Keeps the routes at both ends of the road inside the patch, with some metres to spare.
    const float margin = kRouteBehind + 10;
    const float spacing = (kPatchLength - 2 * margin) / static_cast<float>(config.animalsPerPatch);
    for (int i = 0; i < config.animalsPerPatch; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        // Picks the last of each group of boarEvery animals: 3 makes indices 2, 5 and 8 boars, and
        // 1 makes them all boars.
        const bool boar = config.boarEvery > 0 && i % config.boarEvery == config.boarEvery - 1;
        // A few tries within the animal's own stretch of road; none clear: that stretch has none.
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Staying within 0.2 to 0.8 of the stretch keeps neighbours at least 0.4 of a spacing
            // apart. With 10 animals and a 45 m margin the spacing is 291 m, so animal 0 stands
            // between 103.2 and 277.8 m and animal 1 no nearer than 394.2 m. Each try draws two
            // numbers from the shared random state, so a rejected spot also shifts where later
            // animals, and later patches, are laid out.
            const float z = margin + spacing * (static_cast<float>(i) + random.Range(0.2f, 0.8f));
            const float x = side * random.Range(config.nearestToRoad, config.farthestFromRoad);
            if (!clear(x, z)) continue;
            GameObject* animal = MakeAnimal(scene, boar ? AnimalKind::Boar : AnimalKind::Deer,
                                            boar ? config.boar : config.deer, meatTemplate);
            animal->transform()->SetParent(patchRoot->transform(), false);
            animal->transform()->SetLocalPosition(Vector3(x, 0, z));
            if (reset) reset->objects.push_back(animal);
            range->animals.emplace_back(animal->GetComponent<AnimalAI>());
            // The new animal becomes an obstacle itself, so that later routes on this patch keep
            // off the place where it stands.
            obstacles.push_back({x, z, 2});
            placed.push_back(animal);
            break;
        }
    }
    return placed;
}

// Either object may be null and is then skipped. The player gets one health component and several
// hit zones as children, while the car carries its health and damage components directly.
void MakeHealth(Scene& scene, GameObject* player, GameObject* car) {
    if (player) {
        auto* health = player->AddComponent<PlayerHealth>();
        health->canShowDamage = true;
        // Around the capsule standing PLAYER_HEIGHT tall, its centre at the object's origin.
        struct Zone {
            const char* name;
            takeDamage::collisionType part;
            Vector3 center, size;  // a zero size is the head's sphere
        };
        // The body box runs from the feet up to 0.42. For a height of 1.8 the feet are at -0.9, so
        // the box is 1.32 tall and centred at -0.24. The zones are sized not to overlap: the head
        // sphere starts at 0.45, and the arms start 0.26 out from the middle against the body's
        // 0.25. Check these gaps when changing a number.
        const float feet = -PLAYER_HEIGHT * 0.5f;
        const Zone zones[] = {
            {"HitHead", takeDamage::collisionType::head, Vector3(0, 0.65f, 0), Vector3()},
            {"HitBody", takeDamage::collisionType::body, Vector3(0, (feet + 0.42f) * 0.5f, 0),
             Vector3(0.5f, 0.42f - feet, 0.34f)},
            {"HitArmLeft", takeDamage::collisionType::arms, Vector3(-0.33f, 0.05f, 0), Vector3(0.14f, 0.72f, 0.22f)},
            {"HitArmRight", takeDamage::collisionType::arms, Vector3(0.33f, 0.05f, 0), Vector3(0.14f, 0.72f, 0.22f)},
        };
        for (const Zone& z : zones) {
            GameObject* o = Child(scene, player, z.name, z.center);
            o->layer = animal_layers::HitZone;
            if (z.size.sqrMagnitude() == 0) {
                auto* sphere = o->AddComponent<SphereCollider>();
                sphere->radius = 0.2f;
                // The zones are triggers, so they register contact without adding solid shapes
                // around the player's capsule.
                sphere->isTrigger = true;
            } else {
                auto* box = o->AddComponent<BoxCollider>();
                box->size = z.size;
                box->isTrigger = true;
            }
            o->AddComponent<takeDamage>()->damageType = z.part;
        }
    }
    if (car) {
        car->AddComponent<PlayerHealth>()->canShowDamage = true;
        car->AddComponent<takeDamage>();
        car->AddComponent<DamageAnimal>();
    }
}

void MakeWildlife(Scene& scene, const std::vector<GameObject*>& patches, GameObject* meatTemplate,
                  GameObject* player, GameObject* car) {
    animal_layers::Configure();
    MakeHealth(scene, player, car);
    const WildlifeConfig config = LoadWildlifeConfig();
    // Laid out from a fixed seed, like the props: every trip's road has its animals in the same places.
    RandomState layout(20261224);
    // Taken once, before any patch is filled, so all patches keep clear of the same point. Without
    // a player that point is the world origin.
    const Vector3 start = player ? player->transform()->position() : Vector3();
    for (GameObject* patch : patches) PlaceAnimals(scene, patch, meatTemplate, start, config, layout);
}

// Places the pair relative to where the player looks at the time of the call. These animals belong
// to no patch, so no AnimalRange or ResetObjects is told about them here.
void StageHunt(Scene& scene, GameObject* player, GameObject* meatTemplate) {
    if (!player) return;
    const WildlifeConfig config = LoadWildlifeConfig();
    const Transform* eyes = player->transform();
    const Vector3 ahead = eyes->forward();
    // The player's origin is at the middle of the capsule, so half the height is taken off to
    // stand the animals on the ground.
    const Vector3 feet = eyes->position() - Vector3(0, PLAYER_HEIGHT * 0.5f, 0);
    GameObject* deer = MakeAnimal(scene, AnimalKind::Deer, config.deer, meatTemplate);
    deer->transform()->SetPosition(feet + ahead * 14 + eyes->right() * 3);
    // Facing the player's left while standing to the right, the deer shows its flank and heads
    // across the view.
    deer->transform()->SetRotation(Quaternion::LookRotation(-eyes->right()));
    GameObject* boar = MakeAnimal(scene, AnimalKind::Boar, config.boar, meatTemplate);
    // Starting 12 m beyond its attack distance keeps the boar from being in range at once; with an
    // attackDistance of 30 it stands 42 m ahead.
    boar->transform()->SetPosition(feet + ahead * (config.boar.attackDistance + 12) - eyes->right() * 4);
    boar->transform()->SetRotation(Quaternion::LookRotation(eyes->right()));
}

}  // namespace torvan
