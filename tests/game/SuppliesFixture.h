#pragma once
// A small trip for the supplies tests: the trip controller with its pool, a parked car with its
// interactive parts, trunk, markers and figures, a filling station on a desert patch, the item
// templates, a free-floating hand point carrying the interaction trigger, and the HUD's buttons,
// notices and flying amounts as plain objects.
#include <gtest/gtest.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/frontend/Quest.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/Cash.h"
#include "game/hud/GUIManager.h"
#include "game/player/Controller.h"
#include "game/player/InputManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/SuppliesBuilder.h"
#include "game/supplies/CarInteractions.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/supplies/Pickable.h"
#include "game/supplies/PickableHandler.h"
#include "game/supplies/StorageHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/CheckWrongDirection.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "game/trip/TutorialOverlay.h"

namespace torvan::testing {

class SuppliesFixture : public ::testing::Test {
protected:
    Engine engine;
    GameManager* gm = nullptr;
    ObjectPool* pool = nullptr;
    GUIManager* hud = nullptr;
    CarController* car = nullptr;
    GameObject* carObject = nullptr;
    CarSupplies parts;
    PumpStation station;
    ItemTemplates templates;
    GameObject* player = nullptr;
    InputManager* input = nullptr;
    GameObject* hand = nullptr;
    InteractionTrigger* trigger = nullptr;
    TutorialOverlay* overlay = nullptr;

    GameObject* interactBtn = nullptr;
    GameObject* dropBtn = nullptr;
    GameObject* dropFirst = nullptr;
    GameObject* dropWeapon = nullptr;
    GameObject* notEnoughCash = nullptr;
    Text* details = nullptr;
    Image* canBar = nullptr;
    GameObject* amounts = nullptr;  // where flying amounts appear

    static constexpr Vector3 kCarAt{0, 0, 0};
    int leaves_ = 0;
    static constexpr Vector3 kHandAway{30, 1.2f, 0};

    void SetUp() override {
        engine.CreateScene("Trip", [this](Scene& s) { Build(s); });
        engine.Frame();
        // Awake found no first-person body; this fixture's stand-ins take its place.
        gm->Player = player;
        GameManager::InputManager = input;
        GameData::Instance()->SetCash(1000);
        // A full set of fluids unless a test says otherwise, so nothing drains or warns.
        car->fuel = car->fuelCapacity;
        car->engineOil = car->engineOilCapacity;
        car->coolant = car->coolantCapacity;
        engine.Simulate(0.5);  // the car settles on its wheels
    }

    void Build(Scene& s) {
        auto* ground = s.CreateGameObject("Ground")->AddComponent<BoxCollider>();
        ground->size = Vector3(400, 2, 400);
        ground->center = Vector3(0, -1, 0);

        GameObject* managerObject = s.CreateGameObject("GameManager");
        pool = managerObject->AddComponent<ObjectPool>();
        gm = managerObject->AddComponent<GameManager>();

        carObject = s.CreateGameObject("PlayerCar");
        carObject->transform()->SetPosition(kCarAt);
        GameObject* body = Child(s, carObject, "Body", Vector3(0, 0.8f, 0));
        Child(s, body, "DoorLeft", Vector3(-0.91f, 0.1f, 0.55f));
        Child(s, body, "DoorRight", Vector3(0.91f, 0.1f, 0.55f));
        Child(s, body, "Bonnet", Vector3(0, 0.36f, 1.0f));
        Child(s, body, "TrunkLid", Vector3(0, 0.36f, -1.4f));
        Child(s, body, "FuelCap", Vector3(-0.92f, 0.15f, -1.5f));
        Child(s, carObject, "ExitPosition", Vector3(-2.2f, 0, 0.3f));
        car = VehicleSetup{}.Apply<CarController>(*carObject);
        carObject->AddComponent<CheckWrongDirection>();
        parts = MakeCarInteractions(s, carObject, gm);

        GameObject* patch = s.CreateGameObject("Patch1");
        patch->transform()->SetPosition(Vector3(0, 0, -300));
        station = MakePumpStation(s, patch, gm);
        templates = MakeItemTemplates(s, gm);
        gm->PreviousPatch = patch;

        player = s.CreateGameObject("Player");
        player->tag = "Player";
        player->transform()->SetPosition(Vector3(20, 0, 0));
        input = player->AddComponent<InputManager>();
        hand = s.CreateGameObject("pickablesParent");
        hand->transform()->SetPosition(kHandAway);
        trigger = MakeInteractionTrigger(hand, gm);

        overlay = s.CreateGameObject("TutorialOverlay")->AddComponent<TutorialOverlay>();

        GameObject* canvas = s.CreateGameObject("HUD");
        hud = canvas->AddComponent<GUIManager>();
        hud->interactBtn = interactBtn = Hidden(s, "InteractBtn");
        hud->dropBtn = dropBtn = Hidden(s, "DropBtn");
        hud->dropFirst = dropFirst = Hidden(s, "DropFirst");
        hud->dropWeapon = dropWeapon = Hidden(s, "DropWeapon");
        hud->notEnoughCash = notEnoughCash = Hidden(s, "NotEnoughCash");
        hud->datailsText = details = s.CreateGameObject("Details")->AddComponent<Text>();
        hud->gasolineCanBar = canBar = s.CreateGameObject("CanBar")->AddComponent<Image>();
        amounts = s.CreateGameObject("Amounts");
        hud->cashItemParent = amounts->transform();
        hud->cashItem = AmountTemplate(s, "CashItem", true);
        hud->xpItem = AmountTemplate(s, "XPItem", false);
    }

    static GameObject* Child(Scene& s, GameObject* parent, const char* name, const Vector3& at) {
        GameObject* o = s.CreateGameObject(name);
        o->transform()->SetParent(parent->transform(), false);
        o->transform()->SetLocalPosition(at);
        return o;
    }
    static GameObject* Hidden(Scene& s, const char* name) {
        GameObject* o = s.CreateGameObject(name);
        o->SetActive(false);
        return o;
    }
    static GameObject* AmountTemplate(Scene& s, const char* name, bool isCash) {
        GameObject* t = s.CreatePrefab(name);
        t->AddComponent<Cash>()->isCash = isCash;
        return t;
    }

    /// The signed amounts now flying, cash or experience, in the order they were sent.
    std::vector<int> Flying(bool cash) const {
        std::vector<int> out;
        for (int i = 0; i < amounts->transform()->childCount(); ++i) {
            GameObject* o = amounts->transform()->GetChild(i)->gameObject();
            if (auto* c = o->GetComponent<Cash>(); c && o->activeSelf() && c->isCash == cash)
                out.push_back(c->Amount);
        }
        return out;
    }

    /// Puts a pooled copy of `templ` into the player's hand, as the shop does.
    PickableHandler* Give(GameObject* templ) {
        GameObject* o = pool->GetObject(templ);
        auto* item = o->GetComponent<PickableHandler>();
        GameManager::SetPickableHandler(item);
        trigger->SetPickableHandler(item);
        item->SetPickedPosition(hand->transform());
        o->SetActive(true);
        item->SetIsPicked(true);
        return item;
    }

    /// Moves the hand point; the trigger sees it after the next physics step.
    void MoveHand(const Vector3& world, int frames = 2) {
        hand->transform()->SetPosition(world);
        engine.RunFrames(frames);
    }
    /// Walks off to a spot where nothing is (a new one each time, clear of anything dropped
    /// before), so the trigger lets go of whatever it was at.
    void Leave() { MoveHand(kHandAway + Vector3(0, 0, 4.0f * static_cast<float>(++leaves_))); }
    /// Reaches the item and presses interact on it, as the player picks things up.
    void PickUp(PickableHandler* item) {
        const std::string& n = item->gameObject()->name;
        // Hand positions that reach only this item: the cans stand side by side in the trunk,
        // the nozzles side by side at the pump.
        Vector3 offset(0, 0.55f, 0);
        if (n == "GasolineCan") offset = Vector3(-0.15f, 0.4f, 0);
        if (n == "CoolantCan") offset = Vector3(0.15f, 0.4f, 0);
        if (n == "Nozzle1") offset = Vector3(-0.3f, 0, -0.3f);
        if (n == "Nozzle2") offset = Vector3(-0.3f, 0, 0.3f);
        MoveHand(item->transform()->position() + offset);
        ASSERT_EQ(GameManager::PickableHandler.Get(), item) << n;
        ASSERT_NE(GameManager::Interaction.Get(), nullptr) << n;
        ASSERT_EQ(GameManager::Interaction->gameObject(), item->gameObject()) << n;
        GameManager::Interaction->Interact();
        ASSERT_TRUE(item->IsPicked()) << n;
    }
    /// Where the hand reaches `part`'s trigger, in the closed pose and the open one alike.
    Vector3 ReachOf(Interaction* part) const {
        Vector3 offset;
        if (part == parts.doorLeft) offset = Vector3(-0.4f, 0, -0.55f);
        if (part == parts.doorRight) offset = Vector3(0.4f, 0, -0.55f);
        if (part == parts.fuelCap) offset = Vector3(-0.5f, 0, -0.1f);
        if (part == parts.bonnet) offset = Vector3(0, 0.45f, 0.2f);
        if (part == parts.trunkLid) offset = Vector3(-1.05f, 0.1f, -0.2f);
        return part->transform()->position() + offset;
    }
    /// Walks up to a part of the car.
    void Reach(Interaction* part) {
        MoveHand(ReachOf(part));
        ASSERT_EQ(GameManager::Interaction.Get(), part)
            << part->gameObject()->name << " (holding "
            << (GameManager::Interaction ? GameManager::Interaction->gameObject()->name
                                         : std::string("nothing"))
            << ")";
    }
    /// Walks off, lets go of the carried item there as the drop button does, and walks on, so
    /// the dropped item lies out of the way of the next case.
    void Drop() {
        Leave();
        trigger->NullInteraction();
        trigger->NullPickableHandler();
        engine.Frame();  // it leaves the hand where it was let go
        Leave();
    }

    /// Runs frames until `o` is active (false if it never gets there within `seconds`).
    bool RunUntilShown(GameObject* o, double seconds = 3) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
            if (o->activeSelf()) return true;
            engine.Frame();
        }
        return o->activeSelf();
    }
    /// Simulated seconds until `o` is hidden again.
    double SecondsShown(GameObject* o, double limit = 20) {
        int frames = 0;
        while (o->activeSelf() && frames < static_cast<int>(limit / 0.02)) {
            engine.Frame();
            ++frames;
        }
        return frames * 0.02;
    }
};

}  // namespace torvan::testing
