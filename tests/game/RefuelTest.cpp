/*
 * Plays refuelling, oil and coolant fills on the supplies fixture, from taking an item in hand to
 * the part shutting again. A case usually gives or picks up an item, reaches a part and interacts
 * with it, then waits for the pouring figure to show and measures how long it stays. Pouring runs
 * at a litre a second, so the seconds shown, the level in the car and what is left in the can
 * check one another. Cases in a loop share one car, hand and set of parts, so a pass has to shut
 * the part and empty the hand before the next one begins.
 */
#include <optional>
#include <string>

#include "engine/render/LineRenderer.h"
#include "game/supplies/NozzelLine.h"
#include "tests/game/SuppliesFixture.h"

using namespace torvan;
using torvan::testing::SuppliesFixture;

namespace {

class RefuelTest : public SuppliesFixture {
protected:
    /// Clears the flying amounts, so a case sees only what it sent.
    void Land() {
        // The amounts are switched off rather than destroyed, so the children and their count stay
        // as they are while the loop walks them.
        for (int i = 0; i < amounts->transform()->childCount(); ++i)
            amounts->transform()->GetChild(i)->gameObject()->SetActive(false);
    }
    /// Walks up to `part`, opens it with whatever is in the hand and waits for the fill's figure.
    void OpenAndWaitFor(Interaction* part, GameObject* figure) {
        // The assertion returns from this helper alone. After a failure the calling case carries
        // on with its next line.
        Reach(part);
        part->Interact();
        ASSERT_TRUE(RunUntilShown(figure)) << figure->name << " never showed";
    }
    /// Waits for a swinging part to be shut again.
    void WaitClosed(Interaction* part) {
        // Gives up after 100 frames, about two seconds at 0.02 s a frame, so a part that never
        // shuts can't hang the run. It reports nothing when that happens; a case that depends on
        // the closing has to check isAlreadyOpened itself.
        for (int i = 0; i < 100 && part->isAlreadyOpened; ++i) engine.Frame();
        engine.Simulate(0.1);
    }
    // Puts a quest straight into the started state through the manager's statics, without an offer
    // or StartQuest. The quest isn't added to the manager's Quests, and a caller that needs
    // another index must overwrite CurrentQuestIndex afterwards.
    Quest* StartedQuest(int id) {
        GameObject* list = GameObject::Create("Quests");
        list->AddComponent<QuestManager>();
        auto* quest = list->AddComponent<Quest>();
        quest->QuestID = id;
        quest->isQuestStarted = true;
        QuestManager::CurrentQuestIndex = id;
        QuestManager::CurrentQuest = quest;
        return quest;
    }
};

// A litre costs 25. With 4 litres in the tank 6 are missing, which makes 150 and six seconds. With
// 60 in cash 60 / 25 gives two whole litres, yet the full 60 is taken. The price uses rounded
// litres, but the pour follows the real gap: 2.5 missing litres cost 50 and still take 2.5 s.
TEST_F(RefuelTest, ThePumpChargesWholeLitresAndPoursWhatWasPaidFor) {
    struct Case {
        float fuel;  // of 10 litres
        int cash;
        // Zero and none are different results: a full tank sends a flying amount of 0, while a
        // player who can't afford one litre sends no amount at all.
        std::optional<int> charged;  // the flying cash amount, none when nothing was charged
        double seconds;
        float fuelAfter;
        bool notEnoughCash;
    } cases[] = {
        {4, 1000, -150, 6.0, 10, false},
        {4, 60, -60, 2.0, 6, false},               // all the cash buys two whole litres
        {4, 20, std::nullopt, 0.02, 4.02f, true},  // a zero-second fill still lets one frame's worth through
        {7.5f, 1000, -50, 2.5, 10, false},         // 2.5 litres price as 2 (halves to even), pour 2.5 s
        {6.5f, 1000, -100, 3.5, 10, false},        // 3.5 rounds to 4
        {10, 1000, 0, 0.02, 10, false},            // a full tank: nothing flows from the pump
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fuel) + " L, " + std::to_string(c.cash) + " cash");
        Land();
        // An earlier case may have left the warning showing, which would hide whether this one
        // raised it.
        notEnoughCash->SetActive(false);
        car->fuel = c.fuel;
        GameData::Instance()->SetCash(c.cash);
        PickUp(station.nozzle1);
        OpenAndWaitFor(parts.fuelCap, gm->fuelCapNozzel);
        const std::vector<int> charged = Flying(true);
        if (c.charged)
            EXPECT_EQ(charged, std::vector<int>{*c.charged});
        else
            EXPECT_TRUE(charged.empty());
        EXPECT_EQ(notEnoughCash->activeSelf(), c.notEnoughCash);
        // A frame pours about 0.02 litres, so the tolerances here and on the fuel leave room for a
        // frame or two of overshoot and no more.
        EXPECT_NEAR(SecondsShown(gm->fuelCapNozzel), c.seconds, 0.05);
        EXPECT_NEAR(car->fuel, c.fuelAfter, 0.03f);
        EXPECT_FALSE(station.nozzle1->IsPicked()) << "the nozzle is let go at the end";
        WaitClosed(parts.fuelCap);
        Leave();
        // The next case picks up the same nozzle, so it has to be home first.
        engine.Simulate(6);  // the nozzle is back on its hook
    }
}

// The can sets the limit here, not the tank: 6 litres are missing but 1 is left, so the figure
// shows for one second instead of six and the tank ends at 4 + 1 = 5.
TEST_F(RefuelTest, ACanThatRunsDryEndsTheGasolineFillEarly) {
    PickableHandler* can = Give(templates.gasolineCan);
    can->GetPickable()->RemainingCapacity = 1;
    car->fuel = 4;  // 6 litres missing
    OpenAndWaitFor(parts.fuelCap, gm->fuelCapGallon);
    EXPECT_NEAR(SecondsShown(gm->fuelCapGallon), 1.0, 0.05);
    // The upper bound allows for float residue and the lower one for a last frame that draws 0.02
    // litres from a nearly empty can.
    EXPECT_LE(can->GetPickable()->RemainingCapacity, 1e-5f);
    EXPECT_GE(can->GetPickable()->RemainingCapacity, -0.0201f) << "at most one frame below empty";
    EXPECT_NEAR(car->fuel, 5, 0.03f);
}

// Unlike the gasoline fill, the duration follows the gap in the car and not the can. Coolant
// starts at 0.2 of 2 litres, so the figure shows for 1.8 s, but the can gives out after 0.5 and
// the level stops at 0.7. Oil starts at 1 of 4: three seconds, ending at 2.
TEST_F(RefuelTest, BonnetFillsRunTheirFullTimeEvenAfterTheCanIsEmpty) {
    struct Case {
        GameObject* can;
        float canLitres;
        // A pointer to member lets one loop body read and write whichever level the case is about,
        // through car->*c.level.
        float CarController::*level;
        float start;
        double seconds;  // the missing amount at a litre a second
        GameObject* figure;
    };
    const Case cases[] = {
        {templates.coolantCan, 0.5f, &CarController::coolant, 0.2f, 1.8, gm->bonnetCoolant.Get()},
        {templates.engineOilCan, 1, &CarController::engineOil, 1, 3, gm->bonnetEngineOil.Get()},
    };
    for (const Case& c : cases) {
        GameObject* figure = c.figure;
        SCOPED_TRACE(c.can->name);
        PickableHandler* item = Give(c.can);
        item->GetPickable()->RemainingCapacity = c.canLitres;
        car->*c.level = c.start;
        OpenAndWaitFor(parts.bonnet, figure);
        EXPECT_NEAR(SecondsShown(figure), c.seconds, 0.05);
        EXPECT_NEAR(car->*c.level, c.start + c.canLitres, 0.03f) << "only what the can held";
        EXPECT_NEAR(item->GetPickable()->RemainingCapacity, 0, 0.021f);
        WaitClosed(parts.bonnet);
        Drop();
    }
}

// The two reservoirs are the parents of the coolant and oil markers. Carrying oil hides the
// coolant reservoir and carrying coolant hides the oil one, so the last two columns check the
// parents as well as the markers.
TEST_F(RefuelTest, MarkersShowWhereTheCarriedItemGoes) {
    GameObject* coolantReservoir = gm->coolantBlink->transform()->parent()->gameObject();
    GameObject* oilReservoir = gm->engineOilBlink->transform()->parent()->gameObject();
    struct Case {
        PickableHandler* item;
        bool fuelCap, bonnet, coolant, oil, coolantParent, oilParent;
    } cases[] = {
        {parts.gasolineCan, true, false, false, false, true, true},
        {station.nozzle1, true, false, false, false, true, true},
        {parts.engineOilCan, false, true, false, true, false, true},
        {parts.coolantCan, false, true, true, false, true, false},
        {Give(templates.campBlueClosed), false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->gameObject()->name);
        // Called directly, without picking the item up, so the markers are tested apart from the
        // hand. Switching them off again must bring both reservoirs back, otherwise the next case
        // would start from a hidden one.
        c.item->SetDummies(true);
        EXPECT_EQ(gm->fuelCapBlink->activeSelf(), c.fuelCap);
        EXPECT_EQ(gm->bonnetBlink->activeSelf(), c.bonnet);
        EXPECT_EQ(gm->coolantBlink->activeSelf(), c.coolant);
        EXPECT_EQ(gm->engineOilBlink->activeSelf(), c.oil);
        EXPECT_EQ(coolantReservoir->activeSelf(), c.coolantParent);
        EXPECT_EQ(oilReservoir->activeSelf(), c.oilParent);
        c.item->SetDummies(false);
        EXPECT_FALSE(gm->fuelCapBlink->activeSelf());
        EXPECT_FALSE(gm->bonnetBlink->activeSelf());
        EXPECT_FALSE(gm->coolantBlink->activeSelf());
        EXPECT_FALSE(gm->engineOilBlink->activeSelf());
        EXPECT_TRUE(coolantReservoir->activeSelf());
        EXPECT_TRUE(oilReservoir->activeSelf());
    }
}

// Covers an item that belongs to the other part, one that belongs to neither, and empty hands. The
// part still opens each time; what must not follow is the fill.
TEST_F(RefuelTest, TheWrongItemOrNoneStartsNoFill) {
    struct Case {
        GameObject* held;  // null: empty hands
        Interaction* part;
    } cases[] = {
        {templates.engineOilCan, parts.fuelCap},
        {templates.campBlueClosed, parts.fuelCap},
        {nullptr, parts.fuelCap},
        {templates.gasolineCan, parts.bonnet},
        {nullptr, parts.bonnet},
    };
    // All three levels start below capacity, so a fill begun by mistake would have something to
    // pour and would change a number.
    car->fuel = 4;
    car->coolant = 1;
    car->engineOil = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.held ? c.held->name : std::string("nothing")) + " at " + c.part->gameObject()->name);
        Land();
        PickableHandler* item = c.held ? Give(c.held) : nullptr;
        Reach(c.part);
        c.part->Interact();
        // Long enough for a fill to give itself away: the next case finds one already pouring
        // after 0.7 s.
        engine.Simulate(1.5);
        EXPECT_TRUE(c.part->isAlreadyOpened) << "the part itself opens";
        for (GameObject* figure : {gm->fuelCapGallon.Get(), gm->fuelCapNozzel.Get(), gm->bonnetCoolant.Get(),
                                   gm->bonnetEngineOil.Get()})
            EXPECT_FALSE(figure->activeSelf()) << figure->name;
        EXPECT_FLOAT_EQ(car->fuel, 4);
        EXPECT_FLOAT_EQ(car->coolant, 1);
        EXPECT_FLOAT_EQ(car->engineOil, 2);
        EXPECT_TRUE(input->enabled());
        EXPECT_TRUE(Flying(false).empty()) << "nothing earned";
        if (item) {
            EXPECT_TRUE(item->gameObject()->activeSelf()) << "still in the hand";
        }
        // No fill is running that would shut the part, so the case does it before moving on.
        c.part->Close();
        WaitClosed(c.part);
        Drop();
    }
}

// Half a litre is missing each time, which gives a short timeline: at 0.7 s the part has swung
// open and the pour is running, at 1.3 s the pour is over and the can is back in the hand, and at
// 2.0 s the part is shut and the reward sent.
TEST_F(RefuelTest, AFinishedFillShutsThePartHandsTheCanBackAndPaysTheLessonOrExperience) {
    struct Case {
        GameObject* can;
        Interaction* part;
        float CarController::*level;
        int questIndex;  // the quest on offer, -1 none
        int questId;     // the quest this fill teaches
    } cases[] = {
        {templates.gasolineCan, parts.fuelCap, &CarController::fuel, 0, 0},
        {templates.gasolineCan, parts.fuelCap, &CarController::fuel, -1, 0},
        {templates.engineOilCan, parts.bonnet, &CarController::engineOil, 2, 2},
        {templates.coolantCan, parts.bonnet, &CarController::coolant, 3, 3},
        {templates.coolantCan, parts.bonnet, &CarController::coolant, 2, 3},  // another lesson is on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.can->name + " with quest " + std::to_string(c.questIndex));
        Land();
        // A quest is created even for index -1, so the case can check that the fill leaves it
        // uncompleted. The next line then puts back the -1 that StartedQuest replaced with 0.
        Quest* quest = StartedQuest(c.questIndex < 0 ? 0 : c.questIndex);
        QuestManager::CurrentQuestIndex = c.questIndex;
        // Starts half full, so the zero checked at the end has to come from the fill.
        canBar->SetFillAmount(0.5f);
        PickableHandler* item = Give(c.can);
        car->*c.level -= 0.5f;
        Reach(c.part);
        c.part->Interact();
        engine.Simulate(0.7);  // the swing, then the fill's first frames
        EXPECT_FALSE(input->enabled()) << "the player stands still while pouring";
        EXPECT_FALSE(dropBtn->activeSelf());
        EXPECT_FALSE(item->gameObject()->activeSelf()) << "the can is in the figure's hands";
        engine.Simulate(0.6);
        EXPECT_TRUE(input->enabled());
        EXPECT_TRUE(dropBtn->activeSelf());
        EXPECT_TRUE(item->gameObject()->activeSelf());
        EXPECT_TRUE(item->IsPicked()) << "handed back";
        engine.Simulate(0.7);
        EXPECT_FALSE(c.part->isAlreadyOpened) << "the fill shuts what it poured through";
        // The lesson counts when the quest on offer is the one this fill teaches. Coolant teaches
        // quest 3, so with quest 2 on offer the player gets the plain 10 experience and quest 2
        // stays open.
        const bool lesson = c.questIndex == c.questId;
        EXPECT_EQ(quest->isQuestCompleted, lesson);
        EXPECT_EQ(Flying(false), lesson ? std::vector<int>{quest->XPReward} : std::vector<int>{10});
        EXPECT_EQ(GameManager::Interaction.Get(), nullptr) << "shutting it lets go of it";
        if (c.part == parts.fuelCap) {
            EXPECT_FLOAT_EQ(canBar->fillAmount(), 0) << "the can gauge is emptied";
        }
        Drop();
        // CurrentQuest is static and would carry over into the next pass, which builds a quest
        // list of its own.
        QuestManager::CurrentQuest = nullptr;
        quest->gameObject()->SetActive(false);
    }
}

// The part poured through stays the thing at hand until the fill shuts it, wherever the hand
// wanders meanwhile: here to the cans on the rack, which the closing use must not take.
TEST_F(RefuelTest, TheFillShutsItsOwnPartAfterTheHandWandersOff) {
    struct Case {
        GameObject* can;
        Interaction* part;
        float CarController::*level;
        GameObject* figure;
    } cases[] = {
        {templates.gasolineCan, parts.fuelCap, &CarController::fuel, gm->fuelCapGallon.Get()},
        {templates.coolantCan, parts.bonnet, &CarController::coolant, gm->bonnetCoolant.Get()},
        {templates.engineOilCan, parts.bonnet, &CarController::engineOil, gm->bonnetEngineOil.Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.can->name);
        PickableHandler* item = Give(c.can);
        // One missing litre gives about a second of pouring, time enough to move the hand away
        // before the part shuts.
        car->*c.level -= 1;
        OpenAndWaitFor(c.part, c.figure);
        MoveHand(parts.engineOilCan->transform()->position() + Vector3(0, 0.4f, 0));
        // The hand now hovers by another can, but the thing at hand must still be the opened part,
        // because the fill shuts whatever Interaction points to.
        EXPECT_EQ(GameManager::Interaction.Get(), c.part);
        WaitClosed(c.part);
        EXPECT_FALSE(c.part->isAlreadyOpened);
        EXPECT_TRUE(item->IsPicked()) << "the poured can is handed back";
        EXPECT_TRUE(parts.engineOilCan->IsStored()) << "the rack's can is left where it is";
        Drop();
    }
}

// The hose end is chosen by two values: PreviousPatch picks the station and PumpIndex picks the
// connector there. The same nozzle is taken in every case, so it can't be what decides.
TEST_F(RefuelTest, TheHoseRunsToThePumpThePlayerTookTheNozzleFrom) {
    GameObject* forest = GameObject::Create("Patch2");
    forest->transform()->SetPosition(Vector3(0, 0, 3000));
    const PumpStation forestStation = MakePumpStation(SceneManager::GetActiveScene(), forest, gm);
    GameObject* desert = gm->PreviousPatch.Get();
    struct Case {
        GameObject* patch;
        int pump;
        Transform* hoseEnd;
    } cases[] = {
        {desert, 1, station.connector1},
        {desert, 2, station.connector2},
        {forest, 1, forestStation.connector1},
        {forest, 2, forestStation.connector2},
    };
    // Checks first that building each station registered its connectors with the manager under the
    // right patch. If that were wrong, the cases below would fail for a misleading reason.
    ASSERT_EQ(gm->patch1_Pump_Connector2.Get(), station.connector2);
    ASSERT_EQ(gm->patch2_Pump_Connector1.Get(), forestStation.connector1);
    auto* hose = gm->fuelCapNozzel->GetComponent<NozzelLine>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch->name + " pump " + std::to_string(c.pump));
        gm->PreviousPatch = c.patch;
        GameManager::PumpIndex = c.pump;
        car->fuel = 9;
        PickUp(station.nozzle1);
        OpenAndWaitFor(parts.fuelCap, gm->fuelCapNozzel);
        EXPECT_EQ(hose->lower.Get(), c.hoseEnd);
        // The end is already set when the figure shows; one more frame lets the line be redrawn to
        // it before its points are read.
        engine.Frame();
        const LineRenderer* line = hose->line.Get();
        ASSERT_EQ(line->positionCount(), 2);
        EXPECT_EQ(line->GetPosition(0), hose->upper->position());
        EXPECT_EQ(line->GetPosition(1), c.hoseEnd->position());
        // Used for its waiting alone: it lets the one-litre pour finish before the part is
        // expected to shut.
        SecondsShown(gm->fuelCapNozzel);
        WaitClosed(parts.fuelCap);
        Leave();
        engine.Simulate(6);
    }
}

// Stopping skips the closing steps of the fill. The figure stays visible and the input stays off,
// so whoever stops a fill this way has to restore both.
TEST_F(RefuelTest, StoppingTheFillStopsThePouringAndNothingElse) {
    PickableHandler* can = Give(templates.gasolineCan);
    car->fuel = 2;
    OpenAndWaitFor(parts.fuelCap, gm->fuelCapGallon);
    engine.Simulate(1);
    gm->StopFillRoutine();
    // Taken right after the stop, so any later pouring in the two seconds that follow would show
    // as a difference.
    const float fuel = car->fuel;
    const float left = can->GetPickable()->RemainingCapacity;
    engine.Simulate(2);
    EXPECT_FLOAT_EQ(car->fuel, fuel);
    EXPECT_FLOAT_EQ(can->GetPickable()->RemainingCapacity, left);
    EXPECT_TRUE(gm->fuelCapGallon->activeSelf()) << "what the fill changed stays as it was";
    EXPECT_FALSE(input->enabled());
}

// The whole path in one go, with the can from the trunk rather than one handed over by the
// fixture. The tank goes from 4 to 10 in six seconds and the can from 10 down to 4.
TEST_F(RefuelTest, RefuellingWithACanFromTheTrunkStartToFinish) {
    car->fuel = 4;
    // Take the can out of the trunk with the interact button, walk to the fuel cap.
    PickUp(parts.gasolineCan);
    Reach(parts.fuelCap);
    EXPECT_TRUE(interactBtn->activeSelf());
    GameManager::Interaction->Interact();
    ASSERT_TRUE(RunUntilShown(gm->fuelCapGallon));
    EXPECT_NEAR(SecondsShown(gm->fuelCapGallon), 6, 0.05);
    EXPECT_NEAR(car->fuel, 10, 0.03f);
    EXPECT_NEAR(parts.gasolineCan->GetPickable()->RemainingCapacity, 4, 0.03f);
    engine.Simulate(0.7);
    EXPECT_FALSE(parts.fuelCap->isAlreadyOpened);
    EXPECT_TRUE(parts.gasolineCan->IsPicked());
    EXPECT_EQ(parts.gasolineCan->transform()->parent(), hand->transform());
    EXPECT_EQ(Flying(false), std::vector<int>{10});
}

}  // namespace
