#include "game/scenes/PlayerBuilder.h"

#include "game/scenes/SceneBuilding.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/Controller.h"
#include "game/player/InputManager.h"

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

// A forearm reaching forward from below the view, with a flat hand at its end.
void MakeHand(Scene& scene, GameObject* parent, const char* name, float side,
              const std::shared_ptr<Material>& skin, const std::shared_ptr<Material>& sleeve) {
    GameObject* hand = Child(scene, parent, name, Vector3(side * 0.22f, -0.28f, 0.42f));
    GameObject* forearm = Child(scene, hand, "Forearm", Vector3(0, 0, -0.16f));
    forearm->transform()->SetLocalEulerAngles(Vector3(90, 0, 0));  // the cylinder's axis along forward
    Draw(forearm, Mesh::Cylinder(0.045f, 0.32f, 12), sleeve);
    Draw(Child(scene, hand, "Palm", Vector3(0, 0, 0.04f)), Mesh::Box(Vector3(0.09f, 0.035f, 0.1f)), skin);
    Draw(Child(scene, hand, "Thumb", Vector3(-side * 0.055f, 0.005f, 0.03f)),
         Mesh::Box(Vector3(0.025f, 0.025f, 0.06f)), skin);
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
    GameObject* hands = Child(scene, eyes, "Hands", Vector3());
    MakeHand(scene, hands, "LeftHand", -1, skin, sleeve);
    MakeHand(scene, hands, "RightHand", 1, skin, sleeve);

    // One slot per weapon index; each weapon's own object goes in as its slot's first child.
    GameObject* rack = Child(scene, eyes, "Weapons", Vector3(0.18f, -0.22f, 0.45f));
    std::vector<Ref<GameObject>> slots;
    for (const char* name : {"Knife", "Blowgun", "Crossbow", "Shotgun", "Rifle"}) {
        GameObject* slot = Child(scene, rack, name, Vector3());
        slot->SetActive(false);
        slots.emplace_back(slot);
    }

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
