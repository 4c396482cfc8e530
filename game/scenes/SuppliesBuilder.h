#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/supplies/EPickableType.h"

namespace torvan {

class CarInteractions;
class GameManager;
class Interaction;
class InteractionTrigger;
class Pickable;
class PickableHandler;
class StorageHandler;

/// The shared record of an item kind: the data asset "Pickables/<kind>", or a built-in one
/// (logged) when the asset is missing. It lives in the engine's asset cache for the run.
Pickable* LoadPickable(EPickableType kind);

/// What MakeCarInteractions put on the car.
struct CarSupplies {
    CarInteractions* interactions = nullptr;
    Interaction* doorLeft = nullptr;
    Interaction* doorRight = nullptr;
    Interaction* fuelCap = nullptr;
    Interaction* bonnet = nullptr;
    Interaction* trunkLid = nullptr;
    StorageHandler* trunk = nullptr;
    PickableHandler* gasolineCan = nullptr;  ///< one can of each kind waits in the trunk
    PickableHandler* engineOilCan = nullptr;
    PickableHandler* coolantCan = nullptr;
};

/// Makes the car's doors, fuel cap, bonnet and trunk lid (the hinge objects under "Body")
/// interactive, adds the driver figure, the trunk with its three slots and cans, the markers and
/// the pouring figures, and wires them into `gm` (the fuel cap's and bonnet's open events start
/// the fills). Make the trip controller first; parts missing from the car are skipped.
CarSupplies MakeCarInteractions(Scene& scene, GameObject* car, GameManager* gm);

/// What MakePumpStation made.
struct PumpStation {
    GameObject* root = nullptr;
    PickableHandler* nozzle1 = nullptr;
    PickableHandler* nozzle2 = nullptr;
    Transform* connector1 = nullptr;  ///< hose end of pump 1
    Transform* connector2 = nullptr;
};

/// A filling station on a road patch: the pump with two nozzles, the triggers in front of
/// them that tell which pump the player stands at (1 and 2) and the two hose ends, which go
/// into `gm`'s patch1_ slots when the patch root's name holds "1" (desert), else the patch2_
/// ones. Takes the place of the patch's plain "Pump" child, if it has one.
PumpStation MakePumpStation(Scene& scene, GameObject* patchRoot, GameManager* gm);

/// What MakeItemTemplates made (all templates, kept out of play).
struct ItemTemplates {
    GameObject* gasolineCan = nullptr;
    GameObject* engineOilCan = nullptr;
    GameObject* coolantCan = nullptr;
    GameObject* campBlueClosed = nullptr;
    GameObject* campOrangeClosed = nullptr;
    GameObject* campBlueOpened = nullptr;
    GameObject* campOrangeOpened = nullptr;
    GameObject* meat = nullptr;  ///< what a killed animal leaves
};

/// The templates the shop, the camps and the animals hand out through the pool: the three cans,
/// the packed and pitched camps in blue and orange, and meat. Stored into `gm` when given.
ItemTemplates MakeItemTemplates(Scene& scene, GameManager* gm);

/// Turns the player's hand point into the interaction trigger (a trigger volume carried by a
/// kinematic body, so it meets the car's parts and static camps alike) and makes it `gm`'s
/// `pickablesParent`.
InteractionTrigger* MakeInteractionTrigger(GameObject* pickablesParent, GameManager* gm);

}  // namespace torvan
