/*
 * Runs the supplies gameplay through a small simulated trip: carried cans, nozzles and tents, the
 * trunk's slots, the car's swinging parts, camps, pump zones and one-time hints. Cases built on
 * the fixture move a hand point or call an interaction directly, then advance frames so that
 * swings, physics triggers and timers can take effect before anything is checked. What the hand
 * reaches or holds sits in statics of GameManager, and the litres left in a can sit in one record
 * per kind, so the order of steps inside a case matters. The builder and hint cases at the end
 * create an Engine and scenes of their own.
 */
#include <string>
#include <vector>

#include "engine/physics/SphereCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/supplies/DisableAfterFirstTime.h"
#include "game/supplies/SetPumpIndex.h"
#include "tests/game/SuppliesFixture.h"

using namespace torvan;
using torvan::testing::SuppliesFixture;

namespace {

// --- Carried items --------------------------------------------------------------------------

class ItemTest : public SuppliesFixture {
protected:
    /// A pooled copy of `templ` handed out the way the shop does it: marked as bought before it
    /// is enabled.
    PickableHandler* FromShop(GameObject* templ) {
        GameObject* o = pool->GetObject(templ);
        // Switched off first so that the activation below is a real change from off to on. The
        // store flag has to be in place when that enable runs.
        o->SetActive(false);
        auto* item = o->GetComponent<PickableHandler>();
        item->SetIsFromStore(true);
        o->SetActive(true);
        // Unlike the fixture's Give, this tells neither GameManager nor the trigger about the
        // item, so it is active but not in the hand.
        return item;
    }
};

// The oil and coolant rows start at their full 4 and 2 litres and must come through
// SetShopGasoline unchanged. The gasoline row goes from 0 to 1.
TEST_F(ItemTest, OnlyAShopGasolineCanStartsEmptyAndEachPurchaseAddsOneLitre) {
    struct Case {
        GameObject* templ;
        float startsWith;     // litres after it is handed out
        float afterPurchase;  // after one SetShopGasoline
    } cases[] = {
        {templates.gasolineCan, 0, 1},
        {templates.engineOilCan, 4, 4},
        {templates.coolantCan, 2, 2},
    };
    for (const Case& c : cases) {
        PickableHandler* item = FromShop(c.templ);
        EXPECT_FLOAT_EQ(item->GetPickable()->RemainingCapacity, c.startsWith) << c.templ->name;
        item->SetShopGasoline();
        EXPECT_FLOAT_EQ(item->GetPickable()->RemainingCapacity, c.afterPurchase) << c.templ->name;
    }
    // Below capacity a purchase always adds a whole litre, even past the top; a full can gains nothing.
    Pickable* gasoline = LoadPickable(EPickableType::Gasoline);
    // Fetched before the amounts are written: handing out a shop gasoline can empties the shared
    // record, so a 9.5 set earlier would be lost.
    PickableHandler* can = FromShop(templates.gasolineCan);
    gasoline->RemainingCapacity = 9.5f;
    can->SetShopGasoline();
    EXPECT_FLOAT_EQ(gasoline->RemainingCapacity, 10.5f);
    // Exactly at the capacity of 10, the boundary. At 9.5 the can still took a whole litre and
    // ended at 10.5.
    gasoline->RemainingCapacity = 10;
    can->SetShopGasoline();
    EXPECT_FLOAT_EQ(gasoline->RemainingCapacity, 10);
}

TEST_F(ItemTest, CansOfOneKindShareTheirAmountAndShowItInTheDetails) {
    PickableHandler* shopCan = Give(templates.gasolineCan);
    // The same record, not merely equal numbers. That is why the 4 litres written through the
    // carried can turn up in the text of the trunk's can.
    ASSERT_EQ(shopCan->GetPickable(), parts.gasolineCan->GetPickable());
    shopCan->GetPickable()->RemainingCapacity = 4;
    parts.gasolineCan->SetPickableDetails(true);
    EXPECT_EQ(details->text, "Gasoline\n4.0L/10.0L") << "the trunk's can shows what the carried one holds";
    parts.gasolineCan->SetPickableDetails(false);
    EXPECT_EQ(details->text, "");

    // The text is empty after the step above, so a marker word is put in. It exposes a handler
    // that clears the text as well as one that fills it.
    details->text = "unchanged";
    ASSERT_FALSE(station.nozzle1->canShowDetails);
    station.nozzle1->SetPickableDetails(true);
    EXPECT_EQ(details->text, "unchanged") << "an item that may not show details never does";
}

TEST_F(ItemTest, ADroppedCanIsPooledFifteenSecondsAfterTheDropAndANeverPickedOneStays) {
    PickableHandler* can = Give(templates.gasolineCan);
    // Twenty seconds in the hand exceeds the fifteen-second wait, so a clock started at pickup
    // would have pooled the can by now.
    engine.Simulate(20);  // carried longer than the wait: the clock only runs once it is let go
    ASSERT_TRUE(can->gameObject()->activeSelf());
    Drop();
    EXPECT_FALSE(can->IsPicked());
    // Drop itself runs three more frames after letting go, 0.06 seconds. The can has therefore
    // been loose for about 14.86 seconds here and about 15.26 after the next wait, one on each
    // side of the limit.
    engine.Simulate(14.8);
    EXPECT_TRUE(can->gameObject()->activeSelf());
    EXPECT_EQ(can->transform()->parent(), nullptr) << "a loose item lies in the world";
    engine.Simulate(0.4);
    EXPECT_FALSE(can->gameObject()->activeSelf());
    EXPECT_EQ(pool->Pooled("GasolineCan"), 1u);
    EXPECT_TRUE(parts.engineOilCan->gameObject()->activeSelf()) << "the trunk's cans were never picked";
}

TEST_F(ItemTest, AReleasedNozzleEasesBackToItsHookFromWherever) {
    PickableHandler* nozzle = station.nozzle1;
    // Hook and resting place are read before the pickup, because picking the nozzle up moves it
    // under the hand.
    Transform* hook = nozzle->transform()->parent();
    const Vector3 home = nozzle->transform()->localPosition();
    PickUp(nozzle);
    // Twenty metres off, so that a single frame's share of the way back still leaves a gap well
    // above the 1.0 checked below.
    MoveHand(nozzle->transform()->position() + Vector3(-20, 0, 0));
    EXPECT_EQ(nozzle->transform()->parent(), hand->transform());
    trigger->NullPickableHandler();
    engine.Frame();
    EXPECT_EQ(nozzle->transform()->parent(), hook);
    // Measured once the nozzle is back under its hook: home is a local position and can't be
    // compared while the hand is the parent.
    const float firstGap = (nozzle->transform()->localPosition() - home).magnitude();
    EXPECT_GT(firstGap, 1.0f) << "a fixed share per frame, not a jump";
    engine.Simulate(0.5);
    EXPECT_LT((nozzle->transform()->localPosition() - home).magnitude(), firstGap * 0.6f);
    engine.Simulate(8);
    EXPECT_LT((nozzle->transform()->localPosition() - home).magnitude(), 1e-3f);
    EXPECT_TRUE(nozzle->gameObject()->activeSelf()) << "the nozzle is never pooled";
}

TEST_F(ItemTest, AReleasedTentIsPitchedOneMetreAheadInThePlayersFacing) {
    struct Case {
        GameObject* tent;
        GameObject* camp;
    } cases[] = {{templates.campBlueClosed, templates.campBlueOpened},
                 {templates.campOrangeClosed, templates.campOrangeOpened}};
    // A yaw of 90 degrees turns forward from +Z to +X, which is why the camp is expected at the
    // tent's position plus (1, 0, 0).
    player->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    for (const Case& c : cases) {
        // A camp that was slept in and packed comes back from the pool usable again.
        GameObject* used = pool->GetObject(c.camp);
        // The leftover count of 1 is what pitching has to clear: this very object is expected back
        // below, with its count at 0.
        used->GetComponent<Interaction>()->campInteractionCounter = 1;
        pool->ReturnObject(used);

        PickableHandler* tent = Give(c.tent);
        // One frame for the tent to follow the hand. The position read next is the base for the
        // one-metre offset, so it must be taken before letting go.
        engine.Frame();
        const Vector3 at = tent->transform()->position();
        trigger->NullPickableHandler();
        engine.Frame();
        // Moves the hand away from the new camp, so the next case starts with nothing in reach.
        Leave();
        GameObject* camp = GameManager::CurrentCamp.Get();
        ASSERT_NE(camp, nullptr);
        EXPECT_EQ(camp, used);
        EXPECT_EQ(camp->name, c.camp->name);
        EXPECT_TRUE(camp->activeSelf());
        EXPECT_LT((camp->transform()->position() - (at + Vector3(1, 0, 0))).magnitude(), 1e-4f);
        EXPECT_LT(Quaternion::Angle(camp->transform()->rotation(), player->transform()->rotation()), 0.01f);
        EXPECT_EQ(camp->GetComponent<Interaction>()->campInteractionCounter, 0);
        // These checks go by child order, child 1 for the camera and child 2 for the exit, so
        // reordering a camp's children breaks them.
        EXPECT_EQ(GameManager::campCameraPosition.Get(), camp->transform()->GetChild(1));
        EXPECT_EQ(GameManager::campExitPosition.Get(), camp->transform()->GetChild(2));
        EXPECT_FALSE(tent->gameObject()->activeSelf()) << "the tent went back to the pool";
    }
}

// --- The trunk ------------------------------------------------------------------------------

TEST_F(ItemTest, ACanDroppedOverTheTrunkFallsIntoItsSlot) {
    // Given in the car's own space, since the car has settled on its wheels and may no longer
    // stand exactly at kCarAt.
    MoveHand(carObject->transform()->TransformPoint(Vector3(0.22f, 2.0f, -1.75f)));
    PickableHandler* can = Give(templates.engineOilCan);
    // Lets the can arrive at the hand first, so that it is released above the trunk and not
    // wherever the pool left it.
    engine.RunFrames(2);
    trigger->NullPickableHandler();  // let go right over the trunk
    engine.RunFrames(10);
    EXPECT_TRUE(can->IsStored());
    EXPECT_EQ(can->transform()->parent(), parts.trunk->engineoilPos.Get());
    EXPECT_FALSE(can->GetComponent<Rigidbody>()->useGravity) << "it rests in the slot";
    // Longer than the fifteen seconds after which a loose can is pooled, so still being active
    // proves the stored can is exempt.
    engine.Simulate(20);
    EXPECT_TRUE(can->gameObject()->activeSelf()) << "stored items are never pooled";
}

// GasOilCan could go to the gas or the oil slot and must take the gas one, so the order of the
// name checks counts. Toolbox matches no slot and keeps a null one, yet it still ends up marked as
// stored.
TEST_F(ItemTest, TheTrunkPicksTheSlotByNameFirstMatchWinning) {
    struct Case {
        const char* name;
        Transform* slot;  // null: no slot matches and the item keeps the one it had
    } cases[] = {
        {"GasolineCan", parts.trunk->gasolinePos.Get()},
        {"EngineOilCan", parts.trunk->engineoilPos.Get()},
        {"CoolantCan", parts.trunk->coolantPos.Get()},
        {"GasOilCan", parts.trunk->gasolinePos.Get()},
        {"Toolbox", nullptr},
    };
    for (const Case& c : cases) {
        // Each row copies the gasoline can and changes just its name, so the kind of the item
        // can't be what decides the slot.
        GameObject* o = Instantiate(templates.gasolineCan);
        o->name = c.name;
        auto* item = o->GetComponent<PickableHandler>();
        // This copy has not been through a hand, so the flag is cleared directly to put it in the
        // state of an item picked up earlier.
        item->notPicked = false;
        // Calling the handler directly leaves physics out of it; no position has to be set and no
        // frame has to run.
        parts.trunk->OnTriggerEnter(o->GetComponent<Collider>());
        EXPECT_TRUE(item->IsStored()) << c.name;
        EXPECT_EQ(item->storedPosition.Get(), c.slot) << c.name;
    }
    // What is in the hand, or already stored, is left alone.
    PickableHandler* held = Give(templates.coolantCan);
    parts.trunk->OnTriggerEnter(held->GetComponent<Collider>());
    EXPECT_FALSE(held->IsStored());
    // With the slot wiped, storing the can a second time would show at once by filling the slot in
    // again.
    parts.gasolineCan->storedPosition = nullptr;
    parts.trunk->OnTriggerEnter(parts.gasolineCan->GetComponent<Collider>());
    EXPECT_EQ(parts.gasolineCan->storedPosition.Get(), nullptr);
}

// --- Interactables --------------------------------------------------------------------------

class InteractionTest : public SuppliesFixture {
protected:
    // Running totals over a whole case. They aren't reset between steps, so each expectation
    // counts from the start of the case.
    int opened = 0, deinteracted = 0;
    void Count(Interaction* part) {
        part->onOpen.AddListener([this] { ++opened; });
        part->onDeinteract.AddListener([this] { ++deinteracted; });
    }
};

TEST_F(InteractionTest, APartSwingsOverItsTimeAndReportsTheEndsOfItsSwings) {
    Interaction* lid = parts.trunkLid;
    ASSERT_FLOAT_EQ(lid->rotateTime, 0.6f);
    Count(lid);
    lid->Interact();
    // Half of the 0.6 second swing: the angle must already have moved while the flag and the event
    // still wait for the end.
    engine.Simulate(0.3);
    EXPECT_FALSE(lid->isAlreadyOpened);
    EXPECT_EQ(opened, 0);
    EXPECT_GT(lid->transform()->localEulerAngles().x, 10.0f) << "under way";
    // Brings the total to 0.7 seconds, just past the end of the swing.
    engine.Simulate(0.4);
    EXPECT_TRUE(lid->isAlreadyOpened);
    EXPECT_EQ(opened, 1) << "open is raised when the opening swing is over";
    EXPECT_EQ(lid->transform()->localEulerAngles(), lid->open_Rot);

    lid->Interact();
    EXPECT_EQ(deinteracted, 1) << "raised as the closing swing begins";
    engine.Simulate(0.7);
    EXPECT_FALSE(lid->isAlreadyOpened);
    EXPECT_EQ(lid->transform()->localEulerAngles(), lid->close_Rot);
    EXPECT_EQ(opened, 1);

    // Interact toggles, but Close asks for the shut state, so there is nothing to do here. The
    // wait gives a swing started by mistake time to show.
    lid->Close();
    engine.Simulate(0.7);
    EXPECT_EQ(deinteracted, 1) << "closing a closed part does nothing";
}

TEST_F(InteractionTest, InteractingTwiceQuicklyRestartsTheOpeningFromTheClosedPose) {
    Interaction* lid = parts.trunkLid;
    Count(lid);
    lid->Interact();
    engine.Simulate(0.4);
    lid->Interact();  // the first swing has not ended, so this is another opening
    // One frame into the new swing. The case above finds the lid beyond 10 degrees after 0.3
    // seconds, so an angle below 10 after 0.4 seconds means the pose was reset.
    engine.Frame();
    EXPECT_LT(lid->transform()->localEulerAngles().x, 10.0f) << "back near the closed pose";
    // The second swing is now about 0.52 seconds old and must still be open-ended. Had the first
    // one kept running, it would have finished 0.2 seconds after the second press and set the flag
    // already. The next 0.2 seconds carry the second swing past 0.6.
    engine.Simulate(0.5);
    EXPECT_FALSE(lid->isAlreadyOpened);
    engine.Simulate(0.2);
    EXPECT_TRUE(lid->isAlreadyOpened);
    EXPECT_EQ(opened, 1) << "the cut-short swing never finished";
    EXPECT_EQ(deinteracted, 0);
}

TEST_F(InteractionTest, FullHandsKeepDoorsShutButOpenTheCapWithItsMarker) {
    Give(templates.gasolineCan);
    Reach(parts.doorLeft);
    parts.doorLeft->Interact();
    EXPECT_TRUE(dropFirst->activeSelf());
    // The opened flag changes at the end of a swing, so checking it at once would prove nothing.
    engine.Simulate(1);
    EXPECT_FALSE(parts.doorLeft->isAlreadyOpened);

    Reach(parts.fuelCap);
    parts.fuelCap->Interact();
    EXPECT_TRUE(gm->fuelCapBlink->activeSelf());
    EXPECT_TRUE(parts.fuelCap->CanRestrictFromRemove()) << "kept registered while pouring";
}

TEST_F(InteractionTest, WithAWeaponInHandNothingOpens) {
    GameManager::WeaponIndex = 3;
    for (Interaction* part : {parts.doorLeft, parts.doorRight, parts.fuelCap, parts.bonnet, parts.trunkLid}) {
        // Hidden again for each part; otherwise the notice raised by the first one would satisfy
        // the check for the rest.
        dropWeapon->SetActive(false);
        part->Interact();
        EXPECT_TRUE(dropWeapon->activeSelf()) << part->gameObject()->name;
    }
    // One shared wait covers every part, giving a swing begun in spite of the notice time to
    // finish and set its flag.
    engine.Simulate(1);
    for (Interaction* part : {parts.doorLeft, parts.doorRight, parts.fuelCap, parts.bonnet, parts.trunkLid})
        EXPECT_FALSE(part->isAlreadyOpened) << part->gameObject()->name;
}

TEST_F(InteractionTest, EatingMeatFillsTheFoodAndRemovesTheMeat) {
    struct Case {
        int questIndex;
        bool paid;
    } cases[] = {{-1, false}, {1, true}};
    GameObject* list = GameObject::Create("Quests");
    list->AddComponent<QuestManager>();
    auto* eatQuest = list->AddComponent<Quest>();
    eatQuest->QuestID = 1;
    for (const Case& c : cases) {
        // The quest is current, started and unfinished in both rows, so the index alone decides
        // whether eating completes it. The quest's ID is 1, matching the row that pays.
        QuestManager::CurrentQuestIndex = c.questIndex;
        QuestManager::CurrentQuest = eatQuest;
        eatQuest->isQuestStarted = true;
        eatQuest->isQuestCompleted = false;
        GameObject* meat = pool->GetObject(templates.meat);
        meat->SetActive(true);
        auto* eat = meat->GetComponent<Interaction>();
        meat->transform()->SetPosition(Vector3(-10, 0, 10));
        // The hand really has to reach the meat, because the case also checks that eating clears
        // the registration.
        MoveHand(Vector3(-10, 0.4f, 10));
        ASSERT_EQ(GameManager::Interaction.Get(), eat);
        gm->FoodLevel = 20;
        eat->Interact();
        EXPECT_FLOAT_EQ(gm->FoodLevel, 100);
        EXPECT_FALSE(meat->activeSelf());
        EXPECT_EQ(GameManager::Interaction.Get(), nullptr);
        EXPECT_EQ(eatQuest->isQuestCompleted, c.paid) << c.questIndex;
        Leave();
    }
}

TEST_F(InteractionTest, ACampSleepsOnceAtNightAndIsPackedOtherwise) {
    gm->IsNightMode = true;
    GameObject* camp = pool->GetObject(templates.campBlueOpened);
    camp->SetActive(true);
    auto* use = camp->GetComponent<Interaction>();
    use->Interact();
    EXPECT_EQ(use->campInteractionCounter, 1);
    EXPECT_TRUE(camp->activeSelf()) << "slept in, still standing";
    // Sleeping leaves the hands empty. Packing is the step that puts a tent into them.
    EXPECT_EQ(GameManager::PickableHandler.Get(), nullptr);

    use->Interact();  // a second use at night packs it
    EXPECT_FALSE(camp->activeSelf());
    PickableHandler* tent = GameManager::PickableHandler.Get();
    ASSERT_NE(tent, nullptr);
    EXPECT_EQ(tent->gameObject()->name, "TentBlue");
    EXPECT_TRUE(tent->IsPicked());
    EXPECT_EQ(use->campInteractionCounter, 0);

    // The blue tent is let go before the orange camp is packed, so a tent found in the hand
    // afterwards can't be left over from the first half.
    trigger->NullPickableHandler();
    gm->IsNightMode = false;
    GameObject* orange = pool->GetObject(templates.campOrangeOpened);
    orange->SetActive(true);
    orange->GetComponent<Interaction>()->Interact();
    EXPECT_FALSE(orange->activeSelf()) << "in daytime a camp is packed at once";
    ASSERT_NE(GameManager::PickableHandler.Get(), nullptr);
    EXPECT_EQ(GameManager::PickableHandler->gameObject()->name, "TentOrange");
}

// --- The interaction trigger ----------------------------------------------------------------

TEST_F(InteractionTest, TheHandRegistersWhatItReachesAndTeachesInteractingOnce) {
    // Precondition: with a number above 3 the lesson doesn't run, as the next case shows with 4.
    ASSERT_LE(GameData::Instance()->TutorialNumber(), 3);
    Reach(parts.doorLeft);
    EXPECT_TRUE(interactBtn->activeSelf());
    EXPECT_EQ(overlay->CurrentName(), "Interact");
    EXPECT_TRUE(TutorialOverlay::Skippable());
    // Closed here so that a showing overlay at the end could come only from the second door.
    overlay->Close();

    Leave();
    EXPECT_EQ(GameManager::Interaction.Get(), nullptr);
    EXPECT_FALSE(interactBtn->activeSelf());

    Reach(parts.doorRight);
    EXPECT_TRUE(interactBtn->activeSelf());
    engine.RunFrames(2);
    EXPECT_FALSE(overlay->IsShowing()) << "taught once per scene";
}

TEST_F(InteractionTest, AfterTheThirdTripTheInteractTutorialNeverRuns) {
    GameData::Instance()->SetTutorialNumber(4);
    Reach(parts.doorLeft);
    EXPECT_NE(overlay->CurrentName(), "Interact");
}

TEST_F(InteractionTest, TheFuelCapStaysRegisteredWhilePouringAfterTheHandLeavesIt) {
    Reach(parts.fuelCap);
    parts.fuelCap->Interact();
    Leave();
    EXPECT_EQ(GameManager::Interaction.Get(), nullptr) << "opened with empty hands, the cap is let go";
    // Both waits matter. Close acts on a part whose opening has finished, and the cap must be
    // fully shut again or the later Interact would close it instead of opening it.
    engine.Simulate(1);
    parts.fuelCap->Close();
    engine.Simulate(1);

    // The fixture starts with a full tank; nearly empty, it keeps the pour going while the hand
    // walks away.
    car->fuel = 1;  // a long pour
    Give(templates.gasolineCan);
    Reach(parts.fuelCap);
    parts.fuelCap->Interact();
    Leave();
    EXPECT_EQ(GameManager::Interaction.Get(), parts.fuelCap);
    // The trigger's own reference and the GameManager static have to agree that the cap is still
    // registered.
    EXPECT_EQ(trigger->interaction.Get(), parts.fuelCap);
}

TEST_F(InteractionTest, PickingUpThroughTheInteractButtonTakesTheCanIntoTheHand) {
    MoveHand(parts.gasolineCan->transform()->position() + Vector3(-0.15f, 0.4f, 0));
    ASSERT_EQ(GameManager::Interaction.Get(), parts.gasolineCan->GetComponent<Interaction>());
    ASSERT_EQ(GameManager::PickableHandler.Get(), parts.gasolineCan);
    EXPECT_EQ(parts.gasolineCan->pickedPosition.Get(), hand->transform());
    EXPECT_EQ(details->text, "Gasoline\n10.0L/10.0L") << "at an item: its details";

    GameManager::Interaction->Interact();
    EXPECT_TRUE(parts.gasolineCan->IsPicked());
    EXPECT_TRUE(dropBtn->activeSelf());
    EXPECT_TRUE(gm->fuelCapBlink->activeSelf()) << "the markers say where it goes";
    EXPECT_EQ(GameManager::Interaction.Get(), nullptr);
    // Being picked is visible at once; the parent is checked a frame later, when the can has
    // followed the hand.
    engine.Frame();
    EXPECT_EQ(parts.gasolineCan->transform()->parent(), hand->transform());

    // Carrying it, another loose item can be reached but not used.
    MoveHand(parts.coolantCan->transform()->position() + Vector3(0.15f, 0.4f, 0));
    EXPECT_EQ(GameManager::Interaction.Get(), parts.coolantCan->GetComponent<Interaction>());
    EXPECT_FALSE(interactBtn->activeSelf());
    // With empty hands this static names the item in reach, as it did before the pickup. Once
    // something is carried it must keep naming that item, whatever else the hand touches.
    EXPECT_EQ(GameManager::PickableHandler.Get(), parts.gasolineCan);
}

// With the lid up, a hand walked in from behind the car to each can on the rack meets the
// can, not the lid, and taking the can leaves the lid open.
TEST_F(InteractionTest, AnOpenTrunkGivesItsCans) {
    parts.trunkLid->Interact();
    engine.Simulate(1);
    ASSERT_TRUE(parts.trunkLid->isAlreadyOpened);
    struct Case {
        PickableHandler* can;
        Vector3 at;  // where the hand ends up, from the can
    } cases[] = {
        {parts.gasolineCan, Vector3(-0.15f, 0.4f, 0)},
        {parts.engineOilCan, Vector3(0, 0.4f, -0.1f)},
        {parts.coolantCan, Vector3(0.15f, 0.4f, 0)},
    };
    for (const Case& c : cases) {
        const std::string& name = c.can->gameObject()->name;
        const Vector3 to = c.can->transform()->position() + c.at;
        // The start lies 1.5 behind the car and 0.3 higher, with the sideways offset multiplied by
        // four: the gasoline can's -0.15 adds another -0.6, the oil can's 0 adds nothing. Each can
        // is thus approached along its own line.
        const Vector3 from = to + carObject->transform()->TransformDirection(Vector3(c.at.x * 4, 0.3f, -1.5f));
        // Thirty-one positions, one frame each, in steps of about 5 centimetres. The trigger
        // passes everything along the way, which a single jump to the can would skip.
        for (int i = 0; i <= 30; ++i) MoveHand(Vector3::Lerp(from, to, static_cast<float>(i) / 30), 1);
        ASSERT_NE(GameManager::Interaction.Get(), nullptr) << name;
        EXPECT_EQ(GameManager::Interaction->gameObject(), c.can->gameObject()) << name;
        GameManager::Interaction->Interact();
        EXPECT_TRUE(c.can->IsPicked()) << name;
        // Longer than the lid's 0.6 second swing, so a closing set off by taking the can would be
        // over and visible.
        engine.Simulate(1);
        EXPECT_TRUE(parts.trunkLid->isAlreadyOpened) << name;
        Drop();
    }
}

// Carried, a can from the trunk touches nothing: held inside the car's body it doesn't shove it.
TEST_F(InteractionTest, ACarriedTrunkCanPushesNothing) {
    PickUp(parts.coolantCan);
    const Vector3 parked = carObject->transform()->position();
    // A point within the car's body, in the car's own space, where a can that still collided would
    // push against it.
    MoveHand(carObject->transform()->TransformPoint(Vector3(0.3f, 1.0f, 0.5f)));
    engine.Simulate(1);
    EXPECT_LT((carObject->transform()->position() - parked).magnitude(), 0.01f);
    // The reason the car stays put: contacts are switched off on the carried can's body
    // altogether.
    EXPECT_FALSE(parts.coolantCan->GetComponent<Rigidbody>()->detectCollisions);
}

TEST_F(InteractionTest, ACopiedItemPicksItselfUpNotItsTemplate) {
    GameObject* o = pool->GetObject(templates.coolantCan);
    o->SetActive(true);
    // The copy's interaction must lead to the handler on the same copy. A link still aimed at the
    // template would mark the template as picked.
    o->GetComponent<Interaction>()->Interact();
    EXPECT_TRUE(o->GetComponent<PickableHandler>()->IsPicked());
    EXPECT_FALSE(templates.coolantCan->GetComponent<PickableHandler>()->IsPicked());
}

TEST_F(InteractionTest, LettingGoOfTheHeldItemClearsEverythingAboutIt) {
    PickableHandler* can = Give(templates.engineOilCan);
    // Give bypasses Interact, so the markers are switched on by hand. For engine oil that is the
    // one on the bonnet.
    can->SetDummies(true);
    ASSERT_TRUE(gm->bonnetBlink->activeSelf());
    trigger->NullPickableHandler();
    EXPECT_FALSE(can->IsPicked());
    EXPECT_EQ(GameManager::PickableHandler.Get(), nullptr);
    EXPECT_EQ(can->pickedPosition.Get(), nullptr);
    EXPECT_FALSE(dropBtn->activeSelf());
    EXPECT_FALSE(gm->bonnetBlink->activeSelf());
}

// --- The car, the pumps and one-time hints ---------------------------------------------------

TEST_F(InteractionTest, GettingInShutsEveryPartAndTheDriverFollowsTheCall) {
    parts.trunkLid->Interact();
    parts.fuelCap->Interact();
    engine.Simulate(1);
    ASSERT_TRUE(parts.trunkLid->isAlreadyOpened && parts.fuelCap->isAlreadyOpened);
    ASSERT_EQ(GameManager::CarInteractions.Get(), parts.interactions);
    // Two parts are open and three are shut. If this toggled instead of closing, the three shut
    // ones would swing open and fail the loop below.
    GameManager::CarInteractions->CloseAll();
    engine.Simulate(1);
    for (Interaction* part : {parts.doorLeft, parts.doorRight, parts.fuelCap, parts.bonnet, parts.trunkLid})
        EXPECT_FALSE(part->isAlreadyOpened) << part->gameObject()->name;
    GameManager::CarInteractions->SetDriver(true);
    EXPECT_TRUE(parts.interactions->driver->activeSelf());
    GameManager::CarInteractions->SetDriver(false);
    EXPECT_FALSE(parts.interactions->driver->activeSelf());
}

TEST_F(InteractionTest, ThePumpIndexIsThePumpThePlayerLastStoodAt) {
    GameObject* walker = GameObject::Create("Walker");
    auto* feet = walker->AddComponent<Rigidbody>();
    // Kinematic, so the walker stays where the test puts it instead of falling, while still having
    // a body for the zones to notice.
    feet->isKinematic = true;
    walker->AddComponent<SphereCollider>()->radius = 0.3f;
    auto zone = [&](int i) {
        return station.root->transform()->Find("PumpIndex" + std::to_string(i))->position();
    };
    walker->tag = "Untagged";
    walker->transform()->SetPosition(zone(2));
    engine.RunFrames(2);
    EXPECT_EQ(GameManager::PumpIndex, 0) << "only the player counts";
    // Taken out of the zone before the tag changes, so that the return to pump 2 is a fresh entry
    // and not a continued stay.
    walker->transform()->SetPosition(kHandAway);
    engine.RunFrames(2);
    walker->tag = "Player";
    // Coming back to 2 after 1 shows that the index follows the latest visit, not the first or the
    // highest one.
    for (int i : {2, 1, 2}) {
        walker->transform()->SetPosition(zone(i));
        engine.RunFrames(2);
        EXPECT_EQ(GameManager::PumpIndex, i);
        walker->transform()->SetPosition(kHandAway);
        engine.RunFrames(2);
        EXPECT_EQ(GameManager::PumpIndex, i) << "kept after walking away";
    }
}

// Needs a store without the keys DropHintFirstTime and FireHintFirstTime at the start, because the
// first enable of each hint is expected to show it.
TEST(DisableAfterFirstTimeTest, AHintShowsOnItsFirstEnableEverAndNeverAgain) {
    Engine engine;
    GameObject* hint = nullptr;
    GameObject* other = nullptr;
    engine.CreateScene("First", [&](Scene& s) {
        hint = s.CreateGameObject("DropHint");
        hint->AddComponent<DisableAfterFirstTime>();
    });
    EXPECT_TRUE(hint->activeSelf());
    // The key is the object's name followed by FirstTime, so renaming a hint makes it count as
    // unseen.
    EXPECT_EQ(PlayerPrefs::GetInt("DropHintFirstTime"), 1);
    hint->SetActive(false);
    hint->SetActive(true);
    EXPECT_FALSE(hint->activeSelf()) << "the second enable hides it";

    engine.CreateScene("Next", [&](Scene& s) {
        // A new object under the old name. It finds the same key and hides on its very first
        // enable, while FireHint next to it has a key not yet written.
        hint = s.CreateGameObject("DropHint");
        hint->AddComponent<DisableAfterFirstTime>();
        other = s.CreateGameObject("FireHint");
        other->AddComponent<DisableAfterFirstTime>();
    });
    EXPECT_FALSE(hint->activeSelf()) << "remembered by the store, not the object";
    EXPECT_TRUE(other->activeSelf()) << "each object has its own key";
}

}  // namespace

namespace {

TEST(SuppliesBuilderTest, AStationTakesThePlainPumpsPlaceAndWiresItsHoseEnds) {
    Engine engine;
    GameManager* gm = nullptr;
    GameObject* patch = nullptr;
    PumpStation station;
    engine.CreateScene("Trip", [&](Scene& s) {
        gm = s.CreateGameObject("GameManager")->AddComponent<GameManager>();
        patch = s.CreateGameObject("Patch2");
        // The plain pump has to hang under the patch before the station is built, since the
        // station takes over its place at (9, 0, 600).
        GameObject* plain = s.CreateGameObject("Pump");
        plain->transform()->SetParent(patch->transform(), false);
        plain->transform()->SetLocalPosition(Vector3(9, 0, 600));
        station = MakePumpStation(s, patch, gm);
    });
    int pumps = 0;
    for (int i = 0; i < patch->transform()->childCount(); ++i)
        if (patch->transform()->GetChild(i)->gameObject()->name == "Pump") ++pumps;
    // Two would mean the plain pump was left standing beside the station.
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(station.root->transform()->localPosition(), Vector3(9, 0, 600));
    for (PickableHandler* nozzle : {station.nozzle1, station.nozzle2}) {
        ASSERT_NE(nozzle, nullptr);
        EXPECT_TRUE(nozzle->IsKind(EPickableType::PumpNozzel));
    }
    std::vector<int> indices;
    for (SetPumpIndex* zone : station.root->GetComponentsInChildren<SetPumpIndex>())
        indices.push_back(zone->index);
    // The vectors are compared in order, so the zone for pump 1 must also come first in the
    // station's hierarchy.
    EXPECT_EQ(indices, (std::vector<int>{1, 2}));
    EXPECT_EQ(gm->patch2_Pump_Connector1.Get(), station.connector1) << "a patch without \"1\" is forest";
    EXPECT_EQ(gm->patch2_Pump_Connector2.Get(), station.connector2);
    // Wiring touches the fields of one patch kind; the other kind's stay null.
    EXPECT_EQ(gm->patch1_Pump_Connector1.Get(), nullptr);
}

TEST(SuppliesBuilderTest, KindRecordsComeFromTheirAssetsOncePerRun) {
    Engine engine;
    struct Case {
        EPickableType kind;
        float capacity;
    } cases[] = {{EPickableType::Gasoline, 10}, {EPickableType::EngineOil, 4}, {EPickableType::Coolant, 2}};
    for (const Case& c : cases) {
        Pickable* record = LoadPickable(c.kind);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->PickableType, c.kind);
        EXPECT_FLOAT_EQ(record->TotalCapacity, c.capacity);
        EXPECT_FLOAT_EQ(record->RemainingCapacity, c.capacity);
        // The same pointer, not an equal copy. Cans of one kind showing a common amount depends on
        // this.
        EXPECT_EQ(LoadPickable(c.kind), record) << "one shared record per kind";
    }
    EXPECT_EQ(LoadPickable(EPickableType::Coolant)->Name(), "Coolant");
}

TEST(SuppliesBuilderTest, ACarMissingPartsGetsOnlyThoseItHas) {
    Engine engine;
    CarSupplies made;
    engine.CreateScene("Trip", [&](Scene& s) {
        GameObject* car = s.CreateGameObject("PlayerCar");
        GameObject* body = s.CreateGameObject("Body");
        body->transform()->SetParent(car->transform(), false);
        GameObject* cap = s.CreateGameObject("FuelCap");
        cap->transform()->SetParent(body->transform(), false);
        // Passes no trip controller, so the builder has to manage with a null one here.
        made = MakeCarInteractions(s, car, nullptr);
    });
    ASSERT_NE(made.interactions, nullptr);
    // The list holds just the parts that were found, without null entries for the missing ones;
    // those show up as null pointers in the returned struct instead.
    ASSERT_EQ(made.interactions->interactions.size(), 1u);
    EXPECT_EQ(made.interactions->interactions[0].Get(), made.fuelCap);
    EXPECT_EQ(made.doorLeft, nullptr);
    EXPECT_NE(made.trunk, nullptr) << "the trunk is the builder's own";
}

}  // namespace
