#include "game/scenes/SuppliesBuilder.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/scenes/SceneBuilding.h"
#include "game/supplies/CarInteractions.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/supplies/NozzelLine.h"
#include "game/supplies/Pickable.h"
#include "game/supplies/PickableHandler.h"
#include "game/supplies/SetPumpIndex.h"
#include "game/supplies/StorageHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

namespace torvan {

namespace {

using build::Child;
using build::Draw;
using build::Solid;

// Litres a full item of each kind holds when the data asset is missing.
float DefaultCapacity(EPickableType kind) {
    switch (kind) {
        case EPickableType::Gasoline: return 10;
        case EPickableType::EngineOil: return 4;
        case EPickableType::Coolant: return 2;
        default: return 0;
    }
}


struct Palette {
    std::shared_ptr<Material> gasoline = Solid("GasolineCan", Color(0.8f, 0.1f, 0.08f, 1));
    std::shared_ptr<Material> engineOil = Solid("EngineOilCan", Color(0.15f, 0.15f, 0.15f, 1));
    std::shared_ptr<Material> coolant = Solid("CoolantCan", Color(0.15f, 0.55f, 0.85f, 1));
    std::shared_ptr<Material> marker = Solid("Marker", Color(1, 0.85f, 0.1f, 1));
    std::shared_ptr<Material> metal = Solid("PumpMetal", Color(0.6f, 0.6f, 0.62f, 1));
    std::shared_ptr<Material> pumpBody = Solid("PumpBody", Color(0.85f, 0.2f, 0.15f, 1));
    std::shared_ptr<Material> rubber = Solid("Hose", Color(0.06f, 0.06f, 0.06f, 1));
    std::shared_ptr<Material> blue = Solid("CampBlue", Color(0.15f, 0.3f, 0.8f, 1));
    std::shared_ptr<Material> orange = Solid("CampOrange", Color(0.95f, 0.5f, 0.1f, 1));
    std::shared_ptr<Material> meat = Solid("Meat", Color(0.6f, 0.15f, 0.15f, 1));
    std::shared_ptr<Material> skin = Solid("DriverSkin", Color(0.85f, 0.65f, 0.5f, 1));
    std::shared_ptr<Material> shirt = Solid("DriverShirt", Color(0.2f, 0.3f, 0.45f, 1));
};

const Palette& Colors() {
    static const Palette palette;
    return palette;
}



BoxCollider* Box(GameObject* o, const Vector3& size, const Vector3& center, bool trigger) {
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->center = center;
    box->isTrigger = trigger;
    return box;
}

// A loose item's interact button picks it up.
void PickOnInteract(Interaction* use, PickableHandler* item) {
    use->isRotate = false;
    Ref<PickableHandler> target = item;
    use->onInteract.AddListener([target] {
        if (PickableHandler* h = target.Get()) h->SetIsPicked(true);
    });
}

constexpr Vector3 kCanSize{0.26f, 0.34f, 0.13f};

struct CanLook {
    EPickableType kind;
    const char* name;  // "Gas", "Oil" and "Cool" pick the trunk slot
    std::shared_ptr<Material> Palette::*material;
};
constexpr CanLook kCans[] = {
    {EPickableType::Gasoline, "GasolineCan", &Palette::gasoline},
    {EPickableType::EngineOil, "EngineOilCan", &Palette::engineOil},
    {EPickableType::Coolant, "CoolantCan", &Palette::coolant},
};

// A carried can: body, collider, handle, the shared kind record and the pick-up binding.
PickableHandler* MakeCanItem(GameObject* can, Scene& scene, const CanLook& look) {
    Draw(Child(scene, can, "Shell", Vector3()), Mesh::Box(kCanSize), Colors().*look.material);
    Draw(Child(scene, can, "Handle", Vector3(0, kCanSize.y * 0.5f + 0.03f, 0)),
         Mesh::Box(Vector3(0.12f, 0.05f, 0.03f)), Colors().*look.material);
    auto* body = can->AddComponent<Rigidbody>();
    body->mass = 4;
    Box(can, kCanSize, Vector3(), false);
    auto* item = can->AddComponent<PickableHandler>();
    item->pickable = LoadPickable(look.kind);
    item->canShowDetails = true;
    item->scale = Vector3::one();
    // The hand point sits low in front of the view; the can hangs just below it.
    item->pickedOffsetY = 0.12f;
    item->pickedOffsetZ = 0.05f;
    item->storedOffsetY = 0;
    item->storedOffsetZ = 0;
    PickOnInteract(can->AddComponent<Interaction>(), item);
    return item;
}

GameObject* MakeCanTemplate(Scene& scene, const CanLook& look) {
    GameObject* can = scene.CreatePrefab(look.name);
    MakeCanItem(can, scene, look);
    return can;
}

GameObject* MakeTent(Scene& scene, const char* name, const std::shared_ptr<Material>& cloth) {
    GameObject* tent = scene.CreatePrefab(name);
    GameObject* roll = Child(scene, tent, "Roll", Vector3());
    roll->transform()->SetLocalEulerAngles(Vector3(0, 0, 90));
    Draw(roll, Mesh::Cylinder(0.15f, 0.6f, 12), cloth);
    tent->AddComponent<Rigidbody>()->mass = 3;
    Box(tent, Vector3(0.6f, 0.3f, 0.3f), Vector3(), false);
    auto* item = tent->AddComponent<PickableHandler>();
    item->pickable = LoadPickable(EPickableType::Tent);
    item->scale = Vector3::one();
    item->pickedOffsetY = 0.15f;
    item->pickedOffsetZ = 0.05f;
    PickOnInteract(tent->AddComponent<Interaction>(), item);
    return tent;
}

// A pitched camp: child 0 the tent, child 1 the sleeping camera's point, child 2 where the
// player stands up again.
GameObject* MakeCamp(Scene& scene, const char* name, const std::shared_ptr<Material>& cloth) {
    GameObject* camp = scene.CreatePrefab(name);
    GameObject* tent = Child(scene, camp, "Tent", Vector3(0, 0.7f, 0));
    tent->transform()->SetLocalEulerAngles(Vector3(0, 45, 0));
    Draw(tent, Mesh::Cone(1.3f, 1.4f, 4), cloth);
    GameObject* cameraPoint = Child(scene, camp, "CameraPoint", Vector3(0, 0.5f, 0.3f));
    cameraPoint->transform()->SetLocalEulerAngles(Vector3(-60, 180, 0));
    Child(scene, camp, "ExitPoint", Vector3(0, 0, -1.8f));
    Box(camp, Vector3(2.4f, 1.6f, 2.4f), Vector3(0, 0.8f, 0), true);
    camp->AddComponent<Interaction>()->isRotate = false;
    return camp;
}

GameObject* MakeMeat(Scene& scene) {
    GameObject* meat = scene.CreatePrefab("Meat");
    Draw(Child(scene, meat, "Cut", Vector3(0, 0.1f, 0)), Mesh::Sphere(0.2f, 10), Colors().meat);
    Box(meat, Vector3(0.8f, 0.6f, 0.8f), Vector3(0, 0.2f, 0), true);
    meat->AddComponent<Interaction>()->isRotate = false;
    return meat;
}

// A swinging car part: its trigger sits on the hinge object so it turns with the part.
Interaction* MakeSwing(GameObject* hinge, const Vector3& openAngles, const Vector3& triggerSize,
                       const Vector3& triggerCenter) {
    Box(hinge, triggerSize, triggerCenter, true);
    auto* part = hinge->AddComponent<Interaction>();
    part->close_Rot = hinge->transform()->localEulerAngles();
    part->open_Rot = openAngles;
    part->rotateTime = 0.6f;
    return part;
}

GameObject* Marker(Scene& scene, GameObject* parent, const char* name, const Vector3& at) {
    GameObject* marker = Child(scene, parent, name, at);
    Draw(marker, Mesh::Sphere(0.07f, 10), Colors().marker);
    marker->SetActive(false);
    return marker;
}

GameObject* PouringCan(Scene& scene, GameObject* parent, const char* name, const Vector3& at,
                       const std::shared_ptr<Material>& material) {
    GameObject* figure = Child(scene, parent, name, at);
    figure->transform()->SetLocalEulerAngles(Vector3(0, 0, 50));
    Draw(figure, Mesh::Box(kCanSize), material);
    figure->SetActive(false);
    return figure;
}

}  // namespace

Pickable* LoadPickable(EPickableType kind) {
    const std::string name = std::string("Pickables/") + ToString(kind);
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    auto& cache = engine->assets();
    if (auto it = cache.find(name); it != cache.end()) return dynamic_cast<Pickable*>(it->second.get());
    if (Resources::LoadText(name)) return Resources::Load<Pickable>(name);
    Log::Warning(name + " not found; using a built-in record");
    auto record = std::make_unique<Pickable>();
    record->PickableType = kind;
    record->TotalCapacity = record->RemainingCapacity = DefaultCapacity(kind);
    Pickable* raw = record.get();
    cache.emplace(name, std::move(record));
    return raw;
}

CarSupplies MakeCarInteractions(Scene& scene, GameObject* car, GameManager* gm) {
    CarSupplies made;
    if (!car) return made;
    Transform* bodyT = car->transform()->Find("Body");
    if (!bodyT) {
        Log::Warning("MakeCarInteractions: the car has no \"Body\"");
        return made;
    }
    GameObject* body = bodyT->gameObject();
    auto part = [body](const char* name) -> GameObject* {
        Transform* t = body->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    };
    auto* group = made.interactions = car->AddComponent<CarInteractions>();

    // Doors swing outwards about their front hinge; the bonnet and the trunk lid lift.
    if (GameObject* door = part("DoorLeft"))
        made.doorLeft = MakeSwing(door, Vector3(0, 70, 0), Vector3(0.5f, 0.9f, 1.2f), Vector3(0, 0, -0.55f));
    if (GameObject* door = part("DoorRight"))
        made.doorRight =
            MakeSwing(door, Vector3(0, -70, 0), Vector3(0.5f, 0.9f, 1.2f), Vector3(0, 0, -0.55f));
    if (GameObject* cap = part("FuelCap")) {
        // Kept clear of the trunk lid's trigger, so the hand finds the cap rather than the lid.
        made.fuelCap =
            MakeSwing(cap, Vector3(0, 100, 0), Vector3(0.4f, 0.5f, 0.4f), Vector3(-0.15f, 0, -0.1f));
        if (gm) made.fuelCap->onOpen.AddListener(gm, &GameManager::FillGasoline);
    }
    if (GameObject* bonnet = part("Bonnet")) {
        made.bonnet =
            MakeSwing(bonnet, Vector3(-60, 0, 0), Vector3(1.6f, 0.5f, 1.2f), Vector3(0, 0.1f, 0.55f));
        // Both fills listen; each starts only for its own kind of can.
        if (gm) {
            made.bonnet->onOpen.AddListener(gm, &GameManager::FillCoolant);
            made.bonnet->onOpen.AddListener(gm, &GameManager::FillEngineOil);
        }
    }
    // The lid stands nearly upright when open, its thin reach zone riding with it, so a hand at
    // the cans on the rack behind it meets the cans and not the lid. It is short enough to swing
    // clear of the rack.
    if (GameObject* lid = part("TrunkLid"))
        made.trunkLid =
            MakeSwing(lid, Vector3(85, 0, 0), Vector3(1.6f, 0.12f, 0.45f), Vector3(0, 0.04f, -0.225f));
    for (Interaction* p : {made.doorLeft, made.doorRight, made.fuelCap, made.bonnet, made.trunkLid})
        if (p) group->interactions.push_back(p);

    GameObject* driver = Child(scene, body, "Driver", Vector3(-0.4f, 0.45f, -0.1f));
    Draw(Child(scene, driver, "Head", Vector3(0, 0.35f, 0)), Mesh::Sphere(0.12f, 12), Colors().skin);
    Draw(Child(scene, driver, "Torso", Vector3(0, 0, 0)), Mesh::Box(Vector3(0.4f, 0.45f, 0.25f)),
         Colors().shirt);
    group->driver = driver;
    const auto* controller = car->GetComponent<CarController>();
    driver->SetActive(controller && controller->canControl);

    // The trunk catches what is dropped behind the car. Its slots are on a rack over the rear
    // end, clear of the car's collider: a can resting inside it would push the car about.
    GameObject* trunk = Child(scene, body, "Trunk", Vector3(0, 0.5f, -1.75f));
    Box(trunk, Vector3(1.6f, 1.6f, 1.2f), Vector3(), true);
    auto* storage = made.trunk = trunk->AddComponent<StorageHandler>();
    GameObject* rack = Child(scene, trunk, "Rack", Vector3(0, 0.14f, -0.27f));
    Draw(rack, Mesh::Box(Vector3(1.5f, 0.03f, 0.24f)), Colors().metal);
    for (float x : {-0.7f, 0.7f})
        Draw(Child(scene, rack, "Post", Vector3(x, -0.14f, 0)), Mesh::Box(Vector3(0.04f, 0.26f, 0.04f)),
             Colors().metal);
    const float slotX[] = {-0.45f, 0.0f, 0.45f};
    Transform* slots[3] = {};
    const char* slotNames[] = {"GasolineSlot", "EngineOilSlot", "CoolantSlot"};
    for (int i = 0; i < 3; ++i)
        slots[i] = Child(scene, trunk, slotNames[i], Vector3(slotX[i], 0.33f, -0.27f))->transform();
    storage->gasolinePos = slots[0];
    storage->engineoilPos = slots[1];
    storage->coolantPos = slots[2];
    PickableHandler** cans[] = {&made.gasolineCan, &made.engineOilCan, &made.coolantCan};
    for (int i = 0; i < 3; ++i) {
        GameObject* can = Child(scene, slots[i]->gameObject(), kCans[i].name, Vector3());
        PickableHandler* item = *cans[i] = MakeCanItem(can, scene, kCans[i]);
        // Stored rather than never picked: a stored item is put back in its slot every frame, so
        // it rides along with the car, where one lying as placed would be left behind.
        item->isStored = true;
        item->notPicked = false;
        item->storedPosition = slots[i];
    }

    // Markers where the carried item goes, and the figures shown while it pours.
    GameObject* fuelCapBlink = Marker(scene, body, "FuelCapBlink", Vector3(-1.1f, 0.4f, -1.6f));
    GameObject* bonnetBlink = Marker(scene, body, "BonnetBlink", Vector3(0, 0.7f, 1.6f));
    GameObject* coolantReservoir = Child(scene, body, "CoolantReservoir", Vector3(0.45f, 0.3f, 1.5f));
    Draw(coolantReservoir, Mesh::Cylinder(0.08f, 0.12f, 10), Colors().coolant);
    GameObject* coolantBlink = Marker(scene, coolantReservoir, "CoolantBlink", Vector3(0, 0.25f, 0));
    GameObject* oilReservoir = Child(scene, body, "EngineOilReservoir", Vector3(-0.45f, 0.3f, 1.5f));
    Draw(oilReservoir, Mesh::Cylinder(0.06f, 0.12f, 10), Colors().metal);
    GameObject* engineOilBlink = Marker(scene, oilReservoir, "EngineOilBlink", Vector3(0, 0.25f, 0));

    GameObject* gallon =
        PouringCan(scene, body, "FuelCapGallon", Vector3(-1.2f, 0.4f, -1.55f), Colors().gasoline);
    GameObject* bonnetCoolant =
        PouringCan(scene, body, "BonnetCoolant", Vector3(0.45f, 0.65f, 1.5f), Colors().coolant);
    GameObject* bonnetOil =
        PouringCan(scene, body, "BonnetEngineOil", Vector3(-0.45f, 0.65f, 1.5f), Colors().engineOil);
    GameObject* nozzleFigure = Child(scene, body, "FuelCapNozzel", Vector3(-1.05f, 0.2f, -1.5f));
    nozzleFigure->transform()->SetLocalEulerAngles(Vector3(0, 0, -30));
    Draw(nozzleFigure, Mesh::Box(Vector3(0.25f, 0.07f, 0.07f)), Colors().rubber);
    GameObject* hoseEnd = Child(scene, nozzleFigure, "HoseEnd", Vector3(-0.14f, 0, 0));
    auto* hose = nozzleFigure->AddComponent<LineRenderer>();
    hose->SetWidth(0.04f, 0.04f);
    hose->startColor = hose->endColor = Color(0.06f, 0.06f, 0.06f, 1);
    hose->material = Colors().rubber;
    auto* line = nozzleFigure->AddComponent<NozzelLine>();
    line->line = hose;
    line->upper = hoseEnd->transform();
    nozzleFigure->SetActive(false);

    if (gm) {
        gm->fuelCapBlink = fuelCapBlink;
        gm->bonnetBlink = bonnetBlink;
        gm->coolantBlink = coolantBlink;
        gm->engineOilBlink = engineOilBlink;
        gm->fuelCapGallon = gallon;
        gm->fuelCapNozzel = nozzleFigure;
        gm->bonnetCoolant = bonnetCoolant;
        gm->bonnetEngineOil = bonnetOil;
    }
    return made;
}

PumpStation MakePumpStation(Scene& scene, GameObject* patchRoot, GameManager* gm) {
    PumpStation made;
    if (!patchRoot) return made;
    Vector3 at(9, 0, 600);
    if (Transform* plain = patchRoot->transform()->Find("Pump")) {
        at = plain->localPosition();
        DestroyImmediate(plain->gameObject());
    }
    GameObject* pump = made.root = Child(scene, patchRoot, "Pump", at);
    Box(pump, Vector3(0.8f, 1.8f, 1.2f), Vector3(0, 0.9f, 0), false);
    Draw(Child(scene, pump, "Housing", Vector3(0, 0.9f, 0)), Mesh::Box(Vector3(0.8f, 1.8f, 1.2f)),
         Colors().pumpBody);
    Draw(Child(scene, pump, "Canopy", Vector3(-2, 4.5f, 0)), Mesh::Box(Vector3(7, 0.3f, 6)), Colors().metal);

    Ref<Pickable> nozzleKind = LoadPickable(EPickableType::PumpNozzel);
    PickableHandler** nozzles[] = {&made.nozzle1, &made.nozzle2};
    Transform** connectors[] = {&made.connector1, &made.connector2};
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -0.4f : 0.4f;
        const std::string n = std::to_string(i + 1);
        *connectors[i] = Child(scene, pump, "Connector" + n, Vector3(-0.41f, 0.9f, side))->transform();

        // The nozzle hangs on its hook; it is moved by hand and eased home, never by physics,
        // and its trigger volume is all the hand needs to find it.
        GameObject* nozzle = Child(scene, pump, "Nozzle" + n, Vector3(-0.47f, 1.2f, side));
        Draw(nozzle, Mesh::Box(Vector3(0.08f, 0.25f, 0.08f)), Colors().rubber);
        // Kinematic, so gravity never moves it; the gravity flag still marks it as never held,
        // which makes the first hold switch its contacts off.
        auto* body = nozzle->AddComponent<Rigidbody>();
        body->isKinematic = true;
        Box(nozzle, Vector3(0.3f, 0.4f, 0.3f), Vector3(), true);
        auto* item = *nozzles[i] = nozzle->AddComponent<PickableHandler>();
        item->pickable = nozzleKind;
        item->scale = Vector3::one();
        item->pickedOffsetY = 0.05f;
        item->pickedOffsetZ = 0.1f;
        PickOnInteract(nozzle->AddComponent<Interaction>(), item);

        // Standing in front of a nozzle makes it the pump the hose comes from.
        GameObject* zone = Child(scene, pump, "PumpIndex" + n, Vector3(-1.8f, 1.25f, side * 3.75f));
        Box(zone, Vector3(3, 2.5f, 3), Vector3(), true);
        zone->AddComponent<SetPumpIndex>()->index = i + 1;
    }
    if (gm) {
        const bool desert = patchRoot->name.find('1') != std::string::npos;
        (desert ? gm->patch1_Pump_Connector1 : gm->patch2_Pump_Connector1) = made.connector1;
        (desert ? gm->patch1_Pump_Connector2 : gm->patch2_Pump_Connector2) = made.connector2;
    }
    return made;
}

ItemTemplates MakeItemTemplates(Scene& scene, GameManager* gm) {
    ItemTemplates made;
    made.gasolineCan = MakeCanTemplate(scene, kCans[0]);
    made.engineOilCan = MakeCanTemplate(scene, kCans[1]);
    made.coolantCan = MakeCanTemplate(scene, kCans[2]);
    // Packed tents are named without "Camp": using one in the hand must pick it up, not pack it.
    made.campBlueClosed = MakeTent(scene, "TentBlue", Colors().blue);
    made.campOrangeClosed = MakeTent(scene, "TentOrange", Colors().orange);
    made.campBlueOpened = MakeCamp(scene, "CampBlue", Colors().blue);
    made.campOrangeOpened = MakeCamp(scene, "CampOrange", Colors().orange);
    made.meat = MakeMeat(scene);
    if (gm) {
        gm->GasolineTemplate = made.gasolineCan;
        gm->EngineOilTemplate = made.engineOilCan;
        gm->CoolantTemplate = made.coolantCan;
        gm->campBlueClosed = made.campBlueClosed;
        gm->campOrangeClosed = made.campOrangeClosed;
        gm->campBlueOpened = made.campBlueOpened;
        gm->campOrangeOpened = made.campOrangeOpened;
    }
    return made;
}

InteractionTrigger* MakeInteractionTrigger(GameObject* pickablesParent, GameManager* gm) {
    if (!pickablesParent) return nullptr;
    auto* body = pickablesParent->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* reach = pickablesParent->AddComponent<SphereCollider>();
    reach->radius = 0.45f;
    reach->isTrigger = true;
    auto* trigger = pickablesParent->AddComponent<InteractionTrigger>();
    if (gm) gm->pickablesParent = pickablesParent->transform();
    return trigger;
}

}  // namespace torvan
