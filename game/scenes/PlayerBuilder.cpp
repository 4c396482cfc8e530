#include "game/scenes/PlayerBuilder.h"

#include "game/scenes/SceneBuilding.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/Controller.h"
#include "game/player/InputManager.h"
#include "game/player/SetIK.h"
#include "game/scenes/WeaponBuilder.h"

namespace torvan {
namespace {

using build::Child;

constexpr float kRadius = 0.4f;
constexpr float kEyeAboveCentre = 0.7f;  // eyes 1.6 m above the feet
constexpr float kSpineAboveCentre = 0.35f;

// The tunable part of the player, from assets/config/player.json; the defaults keep a missing or
// damaged file playable. The jump is far lower than Controller's own default, which would
// throw the player 200 m into the air.
struct PlayerConfig {
    float movementSpeed = 12;
    float jumpForce = 1.2f;
    float mouseSensitivity = 0.34f;
};

PlayerConfig LoadConfig() {
    PlayerConfig c;
    auto loaded = Resources::LoadJson("config/player");
    if (!loaded) {
        Log::Warning("config/player not read (" + loaded.error() + "); using built-in values");
        return c;
    }
    const nlohmann::json& j = loaded.value();
    if (!j.is_object()) return c;
    // Ranges wide enough for any tuning and narrow enough that nothing overflows downstream.
    auto number = [&j](const char* key, double lo, double hi, float& field) {
        std::string problem;
        if (!Resources::ReadNumber(j, "config/player.json", key, lo, hi, field, problem))
            Log::Warning(problem + "; using the default");
    };
    number("movementSpeed", 0.1, 100, c.movementSpeed);
    number("jumpForce", 0, 50, c.jumpForce);
    number("mouseSensitivity", 0.001, 100, c.mouseSensitivity);
    return c;
}


void Draw(GameObject* o, std::shared_ptr<Mesh> mesh, const std::shared_ptr<Material>& material) {
    MeshRenderer* r = build::Draw(o, std::move(mesh), material);
    // Hands floating without a body would cast shadows with nothing attached to them.
    r->castShadows = false;
}

// A cylinder of the limb's colour from `from` to `to` (local to `parent`), drawn under `parent`.
void Segment(Scene& scene, GameObject* parent, const char* name, const Vector3& from, const Vector3& to,
             float radius, const std::shared_ptr<Material>& material) {
    GameObject* bone = Child(scene, parent, name, (from + to) * 0.5f);
    bone->transform()->SetLocalRotation(Quaternion::FromToRotation(Vector3::up(), to - from));
    Draw(bone, Mesh::Cylinder(radius, (to - from).magnitude(), 12), material);
}

// An arm reaching forward from behind and below the view: shoulder, elbow and hand are the
// animator's three bones, so the IK pass can bend the elbow and put the hand on a weapon's grip.
// The elbow hangs out and down, which is the way it keeps bending.
void MakeArm(Scene& scene, GameObject* parent, Animator& rig, SetIK& ik, bool right,
             const std::shared_ptr<Material>& skin, const std::shared_ptr<Material>& sleeve) {
    const float side = right ? 1.0f : -1.0f;
    const Vector3 shoulder(side * 0.2f, -0.34f, -0.12f);
    const Vector3 elbow(side * 0.28f, -0.42f, 0.12f);
    const Vector3 hand(side * 0.22f, -0.28f, 0.42f);
    GameObject* upper = Child(scene, parent, right ? "RightUpperArm" : "LeftUpperArm", shoulder);
    GameObject* lower = Child(scene, upper, right ? "RightLowerArm" : "LeftLowerArm", elbow - shoulder);
    GameObject* palm = Child(scene, lower, right ? "RightHand" : "LeftHand", hand - elbow);
    Segment(scene, upper, "Sleeve", Vector3(), elbow - shoulder, 0.05f, sleeve);
    Segment(scene, lower, "Forearm", Vector3(), hand - elbow - Vector3(0, 0, 0.03f), 0.045f, sleeve);
    Draw(Child(scene, palm, "Palm", Vector3(0, 0, 0.04f)), Mesh::Box(Vector3(0.09f, 0.035f, 0.1f)), skin);
    Draw(Child(scene, palm, "Thumb", Vector3(-side * 0.055f, 0.005f, 0.03f)),
         Mesh::Box(Vector3(0.025f, 0.025f, 0.06f)), skin);
    using B = HumanBodyBones;
    rig.SetBoneTransform(right ? B::RightUpperArm : B::LeftUpperArm, upper->transform());
    rig.SetBoneTransform(right ? B::RightLowerArm : B::LeftLowerArm, lower->transform());
    rig.SetBoneTransform(right ? B::RightHand : B::LeftHand, palm->transform());
    ik.SetGoal(right ? AvatarIKGoal::RightHand : AvatarIKGoal::LeftHand);
    ik.SetHint(right ? AvatarIKHint::RightElbow : AvatarIKHint::LeftElbow);
    ik.SetPositionWeight(1);
    ik.SetRotationWeight(1);
    // A weapon taken in hand is gripped in under half a second, not the 2.5 s of a foot.
    ik.multiplierValue = 12;
}

}  // namespace

GameObject* MakePlayer(Scene& scene, const Vector3& position) {
    const PlayerConfig config = LoadConfig();

    GameObject* player = scene.CreateGameObject("Player");
    player->tag = "Player";
    player->transform()->SetPosition(position + Vector3(0, PLAYER_HEIGHT * 0.5f, 0));
    auto* capsule = player->AddComponent<CharacterController>();
    capsule->height = PLAYER_HEIGHT;
    capsule->radius = kRadius;

    GameObject* spine = Child(scene, player, "Spine", Vector3(0, kSpineAboveCentre, 0));

    GameObject* eyes = Child(scene, player, "PlayerCamera", Vector3(0, kEyeAboveCentre, 0));
    auto* camera = eyes->AddComponent<Camera>();
    camera->nearClipPlane = 0.05f;  // the hands sit closer than the usual near plane

    auto skin = std::make_shared<Material>("Standard", "Skin");
    skin->SetColor(Color(0.87f, 0.68f, 0.55f, 1));
    auto sleeve = std::make_shared<Material>("Standard", "Sleeve");
    sleeve->SetColor(Color(0.22f, 0.3f, 0.2f, 1));
    // The hands hold nothing until a weapon gives their SetIKs a grip to reach for.
    GameObject* hands = Child(scene, eyes, "Hands", Vector3());
    auto* rig = hands->AddComponent<Animator>();
    rig->AddState(0, "idle");
    rig->layers[0].ikPass = true;
    MakeArm(scene, hands, *rig, *hands->AddComponent<SetIK>(), false, skin, sleeve);
    MakeArm(scene, hands, *rig, *hands->AddComponent<SetIK>(), true, skin, sleeve);

    // One slot per weapon index; each weapon's own object goes in as its slot's first child.
    GameObject* rack = Child(scene, eyes, "Weapons", Vector3(0.18f, -0.22f, 0.45f));
    std::vector<Ref<GameObject>> slots;
    for (const char* name : {"Knife", "Blowgun", "Crossbow", "Shotgun", "Rifle"}) {
        GameObject* slot = Child(scene, rack, name, Vector3());
        slot->SetActive(false);
        slots.emplace_back(slot);
    }
    MakeWeapons(scene, slots, hands);

    Child(scene, eyes, "pickablesParent", Vector3(0.3f, -0.35f, 0.7f));

    player->AddComponent<InputManager>()->controllerType = InputManager::outputType::playerController;
    auto* controller = player->AddComponent<Controller>();
    controller->camerObject = eyes;
    controller->spine = spine;
    controller->weapons = std::move(slots);
    controller->movementSpeed = config.movementSpeed;
    controller->jumpForce = config.jumpForce;
    controller->mouseSensitivity = config.mouseSensitivity;
    return player;
}

}  // namespace torvan
