#include "game/ads/AdmobManager.h"
#include "engine/platform/AdNetwork.h"
#include "game/scenes/TripScene.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/WorldOrigin.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/GroundSurface.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/scenes/SceneBuilding.h"
#include "game/frontend/QuestManager.h"
#include "game/frontend/Settings.h"
#include "engine/core/Time.h"
#include "game/hud/GUIManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/vehicle/EngineSound.h"
#include "game/player/Controller.h"
#include "game/profile/GameData.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/PlayerBuilder.h"
#include "game/scenes/WeaponBuilder.h"
#include "game/scenes/SuppliesBuilder.h"
#include "game/scenes/Terrain.h"
#include "game/scenes/TripHudParts.h"
#include "game/scenes/TripState.h"
#include "game/scenes/Wildlife.h"
#include "game/trip/AppRun.h"
#include "game/trip/SleepCutscene.h"
#include "game/scenes/TripHud.h"
#include "game/supplies/CarInteractions.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/CarLights.h"
#include "game/trip/CheckWrongDirection.h"
#include "game/trip/FallRecovery.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "game/trip/Patch.h"
#include "game/trip/ResetObjects.h"
#include "game/trip/RoadBehind.h"
#include "game/trip/TutorialOverlay.h"

namespace torvan {
namespace {

using build::Child;
using build::Draw;
using build::Solid;

constexpr float kPatchLength = 3000;   // metres; the streaming step is the same
constexpr float kTriggerZ = 15;        // metres into a patch where its trigger stands

// The values a scene editor would hold, from assets/config/trip.json; the defaults keep a
// missing or damaged file playable.
struct TripConfig {
    float dayNightCircleTime = 600;
    Color desertFog{0.85f, 0.75f, 0.55f, 1}, forestFog{0.56f, 0.66f, 0.55f, 1}, nightFog{0.05f, 0.08f, 0.15f, 1};
    Color dayLight{1, 0.95f, 0.85f, 1}, nightLight{0.25f, 0.35f, 0.65f, 1};
    Color daySkyboxColor{0.5f, 0.6f, 0.7f, 1}, nightSkyboxColor{0.1f, 0.1f, 0.2f, 1};
    nlohmann::json daySky = nlohmann::json::object(), nightSky = nlohmann::json::object();
    int propsPerPatch = 36;
    float roadHalfWidth = 5;
    Vector3 carStart{2, 0, 4};
};

Color ColorField(const nlohmann::json& j, const char* key, Color fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return fallback;
    auto c = Color::FromHex(it->get<std::string>());
    if (!c) Log::Warning(std::string("config/trip: \"") + key + "\" is not a colour; using the default");
    return c.value_or(fallback);
}

TripConfig LoadConfig() {
    TripConfig c;
    auto loaded = Resources::LoadJson("config/trip");
    if (!loaded) {
        Log::Warning("config/trip not read (" + loaded.error() + "); using built-in values");
        return c;
    }
    const nlohmann::json& j = loaded.value();
    if (!j.is_object()) return c;
    // Ranges wide enough for any tuning and narrow enough that nothing overflows downstream.
    auto number = [&j](const char* key, double lo, double hi, auto& field) {
        std::string problem;
        if (!Resources::ReadNumber(j, "config/trip.json", key, lo, hi, field, problem))
            Log::Warning(problem + "; using the default");
    };
    number("dayNightCircleTime", 10, 864000, c.dayNightCircleTime);
    c.desertFog = ColorField(j, "desertFog", c.desertFog);
    c.forestFog = ColorField(j, "forestFog", c.forestFog);
    c.nightFog = ColorField(j, "nightFog", c.nightFog);
    c.dayLight = ColorField(j, "dayLight", c.dayLight);
    c.nightLight = ColorField(j, "nightLight", c.nightLight);
    c.daySkyboxColor = ColorField(j, "daySkyboxColor", c.daySkyboxColor);
    c.nightSkyboxColor = ColorField(j, "nightSkyboxColor", c.nightSkyboxColor);
    if (auto it = j.find("daySky"); it != j.end() && it->is_object()) c.daySky = *it;
    if (auto it = j.find("nightSky"); it != j.end() && it->is_object()) c.nightSky = *it;
    number("propsPerPatch", 0, 400, c.propsPerPatch);
    number("roadHalfWidth", 1.5, 50, c.roadHalfWidth);
    if (auto it = j.find("carStart"); it != j.end()) {
        // Near the road's start: the car must land on the first patches.
        const nlohmann::json xyz = it->is_array() && it->size() == 3
                                       ? nlohmann::json{{"x", (*it)[0]}, {"y", (*it)[1]}, {"z", (*it)[2]}}
                                       : nlohmann::json{{"x", *it}};
        Vector3 at = c.carStart;
        std::string problem;
        if (Resources::ReadNumber(xyz, "config/trip.json", "x", -100, 100, at.x, problem) &&
            Resources::ReadNumber(xyz, "config/trip.json", "y", -10, 50, at.y, problem) &&
            Resources::ReadNumber(xyz, "config/trip.json", "z", -100, 100, at.z, problem))
            c.carStart = at;
        else
            Log::Warning("config/trip.json: \"carStart\" is " + it->dump() +
                         ", not three numbers [x, y, z] near the road's start; using the default");
    }
    return c;
}


// The sky materials: the engine's procedural sky with the configured colours over it.
std::shared_ptr<Material> SkyMaterial(const char* name, const nlohmann::json& props, Color tint) {
    auto m = RenderSettings::CreateDefaultSkybox();
    m->name = name;
    m->SetColor(GameManager::SKYBOX_COLOR_NAME, tint);
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (it->is_number()) {
            float value = 0;
            std::string problem;
            if (Resources::ReadNumber(props, "config/trip.json", it.key().c_str(), -1000, 1000, value, problem))
                m->SetFloat(it.key(), value);
            else
                Log::Warning(problem + "; left out");
        }
        if (it->is_string())
            if (auto c = Color::FromHex(it->get<std::string>())) m->SetColor(it.key(), *c);
    }
    return m;
}



// Flat painted strips as one upward-facing mesh, so a patch's lane markings are one small draw.
std::shared_ptr<Mesh> MergedStrips(const std::vector<std::pair<Vector3, Vector3>>& strips, std::string name) {
    auto merged = std::make_shared<Mesh>();
    merged->name = std::move(name);
    for (const auto& [center, size] : strips) {
        const auto base = static_cast<uint32_t>(merged->vertices.size());
        const float hx = size.x * 0.5f, hz = size.z * 0.5f;
        for (const Vector3& corner : {Vector3(-hx, 0, -hz), Vector3(-hx, 0, hz), Vector3(hx, 0, hz), Vector3(hx, 0, -hz)}) {
            merged->vertices.push_back(center + corner);
            merged->normals.push_back(Vector3(0, 1, 0));
        }
        // Clockwise seen from above, the engine's front-face winding.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) merged->indices.push_back(base + i);
    }
    merged->RecalculateBounds();
    return merged;
}

struct Palette {
    std::shared_ptr<Material> sand = Solid("Sand", Color(0.83f, 0.72f, 0.5f, 1));
    std::shared_ptr<Material> grass = Solid("Grass", Color(0.3f, 0.5f, 0.25f, 1));
    std::shared_ptr<Material> asphalt = Solid("Asphalt", Color(0.18f, 0.18f, 0.2f, 1));
    std::shared_ptr<Material> paint = Solid("LanePaint", Color(0.95f, 0.95f, 0.9f, 1));
    std::shared_ptr<Material> cactus = Solid("Cactus", Color(0.25f, 0.55f, 0.3f, 1));
    std::shared_ptr<Material> rock = Solid("Rock", Color(0.55f, 0.5f, 0.45f, 1));
    std::shared_ptr<Material> bark = Solid("Bark", Color(0.4f, 0.27f, 0.15f, 1));
    std::shared_ptr<Material> leaves = Solid("Leaves", Color(0.15f, 0.4f, 0.18f, 1));
    std::shared_ptr<Material> pole = Solid("Pole", Color(0.6f, 0.6f, 0.62f, 1));
    std::shared_ptr<Material> carPaint = Solid("CarPaint", Color(0.75f, 0.12f, 0.1f, 1));
    std::shared_ptr<Material> glass = Solid("Glass", Color(0.2f, 0.25f, 0.3f, 1));
    std::shared_ptr<Material> tyre = Solid("Tyre", Color(0.08f, 0.08f, 0.08f, 1));
    std::shared_ptr<Material> pumpBody = Solid("PumpBody", Color(0.85f, 0.2f, 0.15f, 1));
};

// One roadside prop: scenery the car can hit, put back in place when its patch is recycled.
GameObject* MakeProp(Scene& scene, GameObject* patch, bool desert, int kind, const Vector3& at, float yaw,
                     const Palette& p) {
    static const char* desertNames[] = {"Cactus", "Rock", "Pole"};
    static const char* forestNames[] = {"Tree", "Rock", "Pole"};
    GameObject* prop = Child(scene, patch, desert ? desertNames[kind] : forestNames[kind], at);
    prop->transform()->SetLocalEulerAngles(Vector3(0, yaw, 0));
    auto* collider = prop->AddComponent<BoxCollider>();
    switch (kind) {
        case 0:
            if (desert) {
                Draw(Child(scene, prop, "Trunk", Vector3(0, 1.5f, 0)), Mesh::Cylinder(0.35f, 3), p.cactus);
                Draw(Child(scene, prop, "Arm", Vector3(0.6f, 1.8f, 0)), Mesh::Cylinder(0.2f, 1.2f), p.cactus);
                collider->size = Vector3(0.8f, 3, 0.8f);
            } else {
                Draw(Child(scene, prop, "Trunk", Vector3(0, 1.5f, 0)), Mesh::Cylinder(0.3f, 3), p.bark);
                Draw(Child(scene, prop, "Crown", Vector3(0, 4.5f, 0)), Mesh::Cone(1.8f, 4.5f), p.leaves);
                collider->size = Vector3(0.7f, 3, 0.7f);
            }
            collider->center = Vector3(0, 1.5f, 0);
            break;
        case 1:
            Draw(Child(scene, prop, "Stone", Vector3(0, 0.5f, 0)), Mesh::Sphere(0.9f, 12), p.rock);
            collider->size = Vector3(1.6f, 1.2f, 1.6f);
            collider->center = Vector3(0, 0.5f, 0);
            break;
        default:
            Draw(Child(scene, prop, "Post", Vector3(0, 2.5f, 0)), Mesh::Cylinder(0.12f, 5, 8), p.pole);
            collider->size = Vector3(0.3f, 5, 0.3f);
            collider->center = Vector3(0, 2.5f, 0);
            break;
    }
    return prop;
}

// The ground, the road and its markings are drawn in tiles a tenth of a patch long, all tiles
// sharing one mesh each: the renderer leaves out the tiles behind the camera or lost in the fog
// and draws the rest of each kind in one instanced call.
constexpr int kTilesPerPatch = 10;
constexpr float kTileLength = kPatchLength / kTilesPerPatch;

struct RoadTiles {
    std::shared_ptr<Mesh> ground, road, markings;
    terrain::Look land;
};

RoadTiles MakeRoadTiles(const TripConfig& config) {
    RoadTiles tiles;
    tiles.land = terrain::MakeLook(kTileLength);
    tiles.ground = tiles.land.ground;
    tiles.road = Mesh::Plane(config.roadHalfWidth * 2, kTileLength, 1, 5);
    std::vector<std::pair<Vector3, Vector3>> marks;
    // The centre dashes repeat every 12 m, which a tile's length is a whole number of.
    for (float mz = 0; mz < kTileLength; mz += 12)
        marks.push_back({Vector3(0, 0.01f, mz - kTileLength * 0.5f + 2), Vector3(0.15f, 0.01f, 4)});
    for (float side : {-1.0f, 1.0f})
        for (float mz = 0; mz < kTileLength; mz += 60)
            marks.push_back({Vector3(side * (config.roadHalfWidth - 0.3f), 0.01f, mz - kTileLength * 0.5f + 30),
                             Vector3(0.15f, 0.01f, 60)});
    tiles.markings = MergedStrips(marks, "LaneMarkings");
    return tiles;
}

struct PatchParts {
    GameObject* root = nullptr;
    Patch* trigger = nullptr;
    BoxCollider* triggerCollider = nullptr;
};

// A 3000 m stretch of road: ground, the two-lane road with its markings, roadside props with
// their reset list, and the trigger across the road near its start.
PatchParts MakeRoadPatch(Scene& scene, const std::string& name, float z, bool desert, const TripConfig& config,
                         const Palette& p, const RoadTiles& tiles, RandomState& random) {
    PatchParts parts;
    GameObject* root = parts.root = scene.CreateGameObject(name);
    root->transform()->SetPosition(Vector3(0, 0, z));

    GameObject* ground = Child(scene, root, "Ground", Vector3(0, 0, kPatchLength * 0.5f));
    terrain::TiledBox(ground, terrain::kRoughFrom * 2, kPatchLength, kTileLength);
    // Off the asphalt the tyres lose grip and the ground holds the car back; the road has a
    // collider of its own, its top where the asphalt is drawn, so the wheels can tell it apart.
    auto* surface = ground->AddComponent<GroundSurface>();
    surface->grip = desert ? 0.65f : 0.8f;
    surface->rollingResistance = desert ? 0.1f : 0.05f;
    surface->speedResistance = desert ? 0.02f : 0.01f;
    terrain::AddBandEdges(scene, ground, kPatchLength, tiles.land);
    GameObject* road = Child(scene, root, "Road", Vector3(0, 0.01f, kPatchLength * 0.5f));
    terrain::TiledBox(road, config.roadHalfWidth * 2, kPatchLength, kTileLength);
    for (int t = 0; t < kTilesPerPatch; ++t) {
        const float tz = (static_cast<float>(t) + 0.5f) * kTileLength - kPatchLength * 0.5f;
        Draw(Child(scene, ground, "GroundTile", Vector3(0, 0, tz)), tiles.ground, desert ? p.sand : p.grass);
        GameObject* roadTile = Child(scene, road, "RoadTile", Vector3(0, 0, tz));
        Draw(roadTile, tiles.road, p.asphalt);
        Draw(Child(scene, roadTile, "LaneMarkings", Vector3()), tiles.markings, p.paint);
    }

    auto* reset = root->AddComponent<ResetObjects>();
    for (int i = 0; i < config.propsPerPatch; ++i) {
        const float side = random.Range(0, 2) == 0 ? -1.0f : 1.0f;
        const float x = side * random.Range(config.roadHalfWidth + 6, 60.0f);
        const float pz = random.Range(30.0f, kPatchLength - 30);
        const int kind = i % 6 == 5 ? 2 : random.Range(0, 2);
        reset->objects.push_back(MakeProp(scene, root, desert, kind, Vector3(x, 0, pz), random.Range(0.0f, 360.0f), p));
    }

    GameObject* trigger = Child(scene, root, "PatchTrigger", Vector3(0, 2, kTriggerZ));
    auto* box = parts.triggerCollider = trigger->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // Across the whole land, so a car crossing it off the road moves the road on too.
    box->size = Vector3(terrain::kLandHalfWidth * 2, 8, 6);
    parts.trigger = trigger->AddComponent<Patch>();
    parts.trigger->patch = root;
    return parts;
}

// The land round the two patches: the road's beginning behind the start, and the stretch kept
// behind the rear patch once the first has been sent ahead.
RoadBehind* MakeLandAround(Scene& scene, const TripConfig& config, const Palette& p, const RoadTiles& tiles,
                           const PatchParts& desert, const PatchParts& forest) {
    auto surfaceOf = [](const PatchParts& patch) {
        const Transform* ground = patch.root->transform()->Find("Ground");
        return ground ? ground->gameObject()->GetComponent<GroundSurface>() : nullptr;
    };
    GroundSurface* desertSurface = surfaceOf(desert);
    GameObject* start = terrain::MakeRoadStart(scene, tiles.land, config.roadHalfWidth, p.sand, p.asphalt,
                                               desertSurface ? *desertSurface : GroundSurface());
    RoadBehind* behind = terrain::MakeRoadBehind(scene, tiles.land, kPatchLength, config.roadHalfWidth, tiles.road,
                                                 tiles.markings, p.asphalt, p.paint, p.sand, p.grass);
    behind->startZ = start->transform()->position().z;
    behind->desertSurface = desertSurface;
    behind->forestSurface = surfaceOf(forest);
    return behind;
}

// The player's car: body, doors, bonnet, trunk lid and fuel cap as separate parts that swing, the exit
// point as child 1 (the trip controller looks for it there), and the wheels.
GameObject* MakeCar(Scene& scene, const TripConfig& config, const GameOptions& options, const Palette& p) {
    GameObject* car = scene.CreateGameObject("PlayerCar");
    car->tag = "Player";
    car->transform()->SetPosition(config.carStart);
    GameObject* body = Child(scene, car, "Body", Vector3(0, 0.8f, 0));
    Draw(body, Mesh::Box(Vector3(1.8f, 0.7f, 4.3f)), p.carPaint);
    Draw(Child(scene, body, "Cabin", Vector3(0, 0.6f, -0.3f)), Mesh::Box(Vector3(1.6f, 0.6f, 2.2f)), p.glass);
    // The parts that open are separate objects pivoting on their hinge, so they can swing.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* hinge = Child(scene, body, side < 0 ? "DoorLeft" : "DoorRight", Vector3(side * 0.91f, 0.1f, 0.55f));
        Draw(Child(scene, hinge, "Panel", Vector3(0, 0, -0.55f)), Mesh::Box(Vector3(0.06f, 0.55f, 1.1f)), p.carPaint);
    }
    GameObject* bonnet = Child(scene, body, "Bonnet", Vector3(0, 0.36f, 1.0f));
    Draw(Child(scene, bonnet, "Panel", Vector3(0, 0, 0.55f)), Mesh::Box(Vector3(1.7f, 0.05f, 1.1f)), p.carPaint);
    GameObject* trunk = Child(scene, body, "TrunkLid", Vector3(0, 0.36f, -1.4f));
    Draw(Child(scene, trunk, "Panel", Vector3(0, 0, -0.225f)), Mesh::Box(Vector3(1.7f, 0.05f, 0.45f)), p.carPaint);
    GameObject* cap = Child(scene, body, "FuelCap", Vector3(-0.92f, 0.15f, -1.5f));
    Draw(Child(scene, cap, "Lid", Vector3(0, 0, -0.1f)), Mesh::Box(Vector3(0.04f, 0.18f, 0.2f)), p.pole);
    // Where the player stands after getting out: the body's centre, half its height up.
    Child(scene, car, "ExitPosition", Vector3(-2.2f, PLAYER_HEIGHT * 0.5f, 0.3f));

    VehicleSetup setup;
    auto* controller = setup.Apply<CarController>(*car);
    CarLights::Build(scene, body, Vector3(1.8f, 0.7f, 4.3f));
    for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        if (Transform* w = car->transform()->Find(wheel)) {
            GameObject* tyre = Child(scene, w->gameObject(), "Tyre", Vector3());
            tyre->transform()->SetLocalEulerAngles(Vector3(0, 0, 90));
            Draw(tyre, Mesh::Cylinder(setup.wheelRadius, 0.25f, 16), p.tyre);
        }
    }
    controller->canControl = false;
    controller->engineRunningAtStart = false;
    car->AddComponent<EngineSound>();
    const bool consume = !options.noConsumption;
    controller->useFuelConsumption = consume;
    controller->useEngineOilConsumption = consume;
    controller->useCoolantConsumption = consume;
    car->AddComponent<CheckWrongDirection>();
    return car;
}

// A run staged at the open trunk: once the trip has started the lid swings up, and then the
// player stands behind the car's left, turned a little towards it, with the hand just behind the
// gasoline can on the rack, so the hand meets the can (the lid is out of its way by then).
class TrunkStage : public Component {
public:
    Ref<GameObject> player;
    Ref<PickableHandler> can;
    Ref<Interaction> lid;

    void Start() override {
        if (Interaction* l = lid.Get()) l->Open();
        StartCoroutine(StepUp());
    }

private:
    Routine StepUp() {
        co_await WaitForSeconds{0.8f};
        GameObject* who = player.Get();
        const PickableHandler* item = can.Get();
        const Transform* hand = who ? who->transform()->Find("PlayerCamera/pickablesParent") : nullptr;
        if (!hand || !item) co_return;
        Transform* body = who->transform();
        const Transform* car = item->storedPosition ? item->storedPosition->root() : nullptr;
        if (car) body->SetRotation(car->rotation() * Quaternion::Euler(0, 30, 0));
        Vector3 shift = item->transform()->position() - body->forward() * 0.12f - hand->position();
        shift.y = 0;
        body->SetPosition(body->position() + shift);
    }
};

// For pictures of the pause panel over a tutorial page: pauses once the HUD has started its
// opening tutorial.
class PauseStage : public Component {
public:
    void Start() override {
        if (GUIManager* hud = GUIManager::Instance.Get(); hud && Time::timeScale() > 0) hud->TogglePause();
    }
};

void StageAtTrunk(GameObject* player, const CarSupplies& supplies, GameObject* stage) {
    auto* s = stage->AddComponent<TrunkStage>();
    s->player = player;
    s->can = supplies.gasolineCan;
    s->lid = supplies.trunkLid;
}

}  // namespace

void BuildTripScene(Scene& scene, const GameOptions& options) {
    // Before anything of the trip wakes and reads the app's statics.
    AppRun::Begin();
    // The menu applies the stored quality when it starts, but a trip can be the first scene (a
    // jump with --scene, or a test); it must look the way the player chose all the same.
    ApplyStoredQuality();
    const TripConfig config = LoadConfig();
    Palette palette;
    // Props are laid out from a fixed seed so every trip's road looks the same.
    RandomState layout(20260101);

    auto daySky = SkyMaterial("DaySky", config.daySky, config.daySkyboxColor);
    auto nightSky = SkyMaterial("NightSky", config.nightSky, config.nightSkyboxColor);
    RenderSettings::SetSkybox(daySky);
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(150);
    RenderSettings::SetFogEndDistance(900);
    RenderSettings::SetFogColor(config.desertFog);
    // The light in the shadows comes from the sky, so it darkens with it at night.
    RenderSettings::SetAmbientMode(AmbientMode::Skybox);
    RenderSettings::SetAmbientIntensity(0.5f);

    GameObject* sunObject = scene.CreateGameObject("Directional Light");
    sunObject->transform()->SetLocalEulerAngles(Vector3(50, -30, 0));
    auto* sun = sunObject->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = config.dayLight;
    RenderSettings::SetSun(sun);

    const RoadTiles tiles = MakeRoadTiles(config);
    PatchParts desert = MakeRoadPatch(scene, "Patch1", 0, true, config, palette, tiles, layout);
    PatchParts forest = MakeRoadPatch(scene, "Patch2", kPatchLength, false, config, palette, tiles, layout);
    // Each trigger re-arms the other, so both are live again before the car reaches them.
    desert.trigger->isStartingPatch = true;
    desert.trigger->endingCollider = forest.triggerCollider;
    forest.trigger->endingCollider = desert.triggerCollider;
    RoadBehind* behind = MakeLandAround(scene, config, palette, tiles, desert, forest);

    GameObject* car = MakeCar(scene, config, options, palette);
    // For pictures of the land off the road: the car stands in the rough ground 300 m out,
    // facing the fence.
    if (options.stage == "offroad") {
        car->transform()->SetPosition(Vector3(300, config.carStart.y, 150));
        car->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    }

    // The driving set: the chase camera (the on-screen pedals follow the car by themselves).
    GameObject* carControls = scene.CreateGameObject("CarControls");
    GameObject* cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject->transform()->SetParent(carControls->transform());
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<Camera>();
    auto* chase = cameraObject->AddComponent<ChaseCamera>();
    chase->target = car->transform();

    BuildTripHud(scene);
    GameObject* hudRoot = nullptr;
    for (GameObject* root : scene.GetRootGameObjects())
        if (root->name == "HUD") hudRoot = root;
    scene.CreateGameObject("TutorialOverlay")->AddComponent<TutorialOverlay>();
    // Gives way to the one the start-up scene made, when the run began there.
    BuildAdmobManager(scene);

    GameObject* managerObject = scene.CreateGameObject("GameManager");
    managerObject->AddComponent<ObjectPool>();
    auto* gm = managerObject->AddComponent<GameManager>();

    // The trip begins on foot beside the driver's door, with the engine off.
    const CarSupplies supplies = MakeCarInteractions(scene, car, gm);
    MakePumpStation(scene, desert.root, gm);
    MakePumpStation(scene, forest.root, gm);
    const ItemTemplates items = MakeItemTemplates(scene, gm);
    const Transform* door = car->transform()->GetChild(1);
    GameObject* player = MakePlayer(scene, door->position() - Vector3(0, PLAYER_HEIGHT * 0.5f, 0));
    player->transform()->SetRotation(car->transform()->rotation());
    if (Transform* cam = player->transform()->Find("PlayerCamera")) cam->gameObject()->tag = "MainCamera";
    if (Transform* hand = player->transform()->Find("PlayerCamera/pickablesParent")) {
        gm->pickablesParent = hand;
        MakeInteractionTrigger(hand->gameObject(), gm);
    }
    MakeWildlife(scene, {desert.root, forest.root}, items.meat, player, car);
    if (options.stage == "trunk") StageAtTrunk(player, supplies, managerObject);
    // For pictures behind the start: the player turned round, looking past the road's beginning.
    if (options.stage == "behind") player->transform()->SetRotation(car->transform()->rotation() * Quaternion::Euler(0, 180, 0));
    if (options.stage == "hunt") StageHunt(scene, player, items.meat);
    if (options.stage == "pause") managerObject->AddComponent<PauseStage>();
    if (options.stage == "aim") StageAiming(scene, player, managerObject);
    // For pictures of the store: the trip starts with the shop open.
    if (options.stage == "shop")
        for (GameObject* root : scene.GetRootGameObjects())
            if (const auto* hud = root->GetComponent<GUIManager>(); hud && hud->shopPanel)
                hud->shopPanel->SetActive(true);
    auto* fall = managerObject->AddComponent<FallRecovery>();
    fall->laneX = config.carStart.x;
    fall->roadsideX = -(config.roadHalfWidth + 1.5f);
    fall->standHeight = PLAYER_HEIGHT * 0.5f;
    fall->behind = behind;
    if (hudRoot) fall->notice = hud::Notice(scene, hudRoot, "BackOnRoad", "Back on the road");
    gm->PlayerControls = player;
    gm->CarControls = carControls;
    carControls->SetActive(false);

    // The night in the tent.
    GameObject* sleep = scene.CreateGameObject("SleepCutscene");
    GameObject* sleepCam = scene.CreateGameObject("SleepCamera");
    sleepCam->transform()->SetParent(sleep->transform());
    sleepCam->tag = "MainCamera";
    sleepCam->AddComponent<Camera>();
    sleep->AddComponent<SleepCutscene>()->sleepCamera = sleepCam->transform();
    sleep->SetActive(false);
    // Neither holder's own place means anything, and both hold things placed in world
    // coordinates (the sleep camera; pooled items handed out again): they stay at the origin.
    WorldOrigin::Current().KeepInPlace(sleep);
    WorldOrigin::Current().KeepInPlace(managerObject);
    gm->sleepCam = sleepCam;
    gm->sleepCutscene = sleep;
    gm->dayNightCircleTime = config.dayNightCircleTime;
    gm->desertFog = config.desertFog;
    gm->forestFog = config.forestFog;
    gm->nightFog = config.nightFog;
    gm->dayLight = config.dayLight;
    gm->nightLight = config.nightLight;
    gm->daySkyboxColor = config.daySkyboxColor;
    gm->nightSkyboxColor = config.nightSkyboxColor;
    gm->daySkybox = daySky;
    gm->nightSkybox = nightSky;
    gm->directionalLight = sun;
    auto* click = managerObject->AddComponent<AudioSource>();
    click->clip = SynthClips::Click();
    click->playOnAwake = false;
    gm->click = click;

    if (options.autopilot) {
        auto* bot = scene.CreateGameObject("Autopilot")->AddComponent<Autopilot>();
        bot->roadHalfWidth = config.roadHalfWidth;
        if (const auto* body = player->GetComponent<Controller>()) {
            bot->lookSensitivity = body->mouseSensitivity;
            bot->walkSpeed = body->movementSpeed;
        }
    }
}

namespace {

// The ads of the run as the ad network and the ads manager counted them: a report, not something
// the bot steers by.
nlohmann::json AdsReport() {
    nlohmann::json shown = nlohmann::json::object();
    const char* names[kAdFormatCount] = {"banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open"};
    const AdNetwork& network = AdNetworkHost::Network();
    for (int f = 0; f < kAdFormatCount; ++f) shown[names[f]] = network.shownCount(static_cast<AdFormat>(f));
    nlohmann::json grants = nlohmann::json::object();
    if (const AdmobManager* ads = AdmobManager::instance.Get())
        for (const char* key : {"FreeCash", "Continue"}) grants[key] = ads->grants(key);
    return {{"shown", shown}, {"rewarded", network.rewardsEarned()}, {"grants", grants}};
}

}  // namespace

nlohmann::json TripReport() {
    GameManager* gm = GameManager::Instance.Get();
    if (!gm) return nlohmann::json::object();
    nlohmann::json report = {{"patches_recycled", gm->patchesRecycled},
                             {"day_night_switches", gm->dayNightSwitches},
                             {"night", gm->IsNightMode}};
    if (GameObject* car = gm->PlayerCar.Get()) {
        if (auto* recorder = car->GetComponent<CheckWrongDirection>()) report["trip_distance_m"] = recorder->totalDistance;
        // Along the road from where the trip began, whatever the world's origin is now.
        report["car_z_m"] = gm->TripPosition(car->transform()->position()).z;
    }
    if (CarController* controller = GameManager::Dravo_CarController.Get()) {
        report["speed_kmh"] = controller->speed();
        report["fluids_l"] = {{"gasoline", controller->fuel},
                              {"engine_oil", controller->engineOil},
                              {"coolant", controller->coolant}};
    }
    if (auto* bot = FindObjectOfType<Autopilot>()) {
        // What the run earned and paid, from the profile and the trip itself: the bot only saw it
        // on screen.
        const GameData* profile = GameData::Instance();
        const GUIManager* hud = GUIManager::Instance.Get();
        const QuestManager* quests = QuestManager::Instance.Get();
        const int fromCans =
            bot->refuels - bot->pumpRefuels + bot->engineOilRefills + bot->coolantRefills - bot->shopRefills;
        report["autopilot"] = {{"max_lane_offset_m", bot->maxLaneOffset},
                               {"left_road", bot->leftRoad},
                               {"max_speed_kmh", bot->maxSpeedSeen},
                               {"step", Autopilot::StepName(bot->step())},
                               {"stopped_by", bot->stoppedBy.empty() ? nlohmann::json() : nlohmann::json(bot->stoppedBy)},
                               {"refuels",
                                {{"trunk_can", fromCans}, {"pump", bot->pumpRefuels}, {"shop_can", bot->shopRefills}}},
                               {"purchases", bot->purchases},
                               {"upgrades",
                                {{"speed", profile ? profile->CarMaxSpeedLevel() : 0},
                                 {"brake", profile ? profile->CarBrakeSensitivityLevel() : 0},
                                 {"steering", profile ? profile->CarSteeringSensitivityLevel() : 0}}},
                               {"cash_spent", hud ? hud->cashSpent : 0},
                               {"cash", profile ? profile->Cash() : 0},
                               {"xp", profile ? profile->XP() : 0},
                               {"quests_completed", quests ? quests->paid : std::vector<int>{}},
                               {"gasoline_refuels", bot->refuels},
                               {"pump_refuels", bot->pumpRefuels},
                               {"engine_oil_refills", bot->engineOilRefills},
                               {"coolant_refills", bot->coolantRefills},
                               {"exits", bot->exits},
                               {"entries", bot->entries},
                               {"seconds_on_foot", bot->secondsOnFoot},
                               {"steps_given_up", bot->stepsGivenUp},
                               {"quests_started", bot->questsStarted},
                               {"odometer_m", bot->odometer},
                               {"odometer_at_first_refuel_m", bot->odometerAtFirstRefuel},
                               {"kills", {{"weapon", bot->killsByWeapon}, {"car", bot->killsByCar}}},
                               {"meat_eaten", bot->meatEaten},
                               {"bites_taken", bot->bitesTaken},
                               {"health_min", bot->healthMin},
                               {"slept", bot->sleeps > 0},
                               {"sleeps", bot->sleeps},
                               {"car_attacks", bot->carAttacks},
                               {"free_cash_ads", bot->adsWatched},
                               {"ads", AdsReport()}};
    }
    if (GUIManager* hud = GUIManager::Instance.Get()) {
        const GameObject* failed = hud->failedPanel.Get();
        report["trip_failed"] = failed && failed->activeSelf();
    }
    // Two runs with the same seed and inputs end with the same fingerprint; a run can be
    // checked against another without comparing every figure.
    if (Engine* engine = Engine::Current()) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(TripStateHash(*engine)));
        report["state_hash"] = hex;
    }
    return report;
}

}  // namespace torvan
