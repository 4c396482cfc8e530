#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/WorldOrigin.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/TripScene.h"
#include "game/trip/CarController.h"
#include "game/trip/CheckWrongDirection.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

constexpr double kPatch = GameManager::PATCH_Z_OFFSET;

double TrueZ(const Transform* t) { return WorldOrigin::Current().TruePosition(t->position()).z; }

// Puts `t` at a point along the road from the trip's start, x and y as given.
void PlaceAt(Transform* t, float x, float y, double trueZ) {
    t->SetPosition(Vector3(x, y, static_cast<float>(trueZ - WorldOrigin::Current().offset().z)));
}

// The real trip scene with the bot, held back until the road is where the test wants it.
class LongTrip {
public:
    LongTrip() {
        engine.CreateScene("Trip", [](Scene& s) {
            BuildTripScene(s, GameOptions{.autopilot = true, .noConsumption = true});
            GameObject::Find("Autopilot")->SetActive(false);
        });
        gm = GameManager::Instance.Get();
        car = gm->PlayerCar->transform();
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
    }

    // Gets in, then takes the car `patches` patches down the road the way the road itself
    // streams: each hop puts it into the trigger of the patch ahead, which sends the patch behind
    // on, and the trip keeps its world near the origin as it would on the drive. Then the car is
    // put back where it stood at the start, on the patch it is on now.
    void GoAhead(int patches) {
        torvan::testing::TakeTheWheel(engine, *input);
        const Vector3 start = car->position();
        const Quaternion turn = car->rotation();
        auto* body = car->GetComponent<Rigidbody>();
        auto put = [&](double patchStart, float z) {
            PlaceAt(car, start.x, start.y, patchStart + z);
            car->SetRotation(turn);
            body->SetVelocity(Vector3::zero());
            body->SetAngularVelocity(Vector3::zero());
        };
        // The starting patch's trigger first, as the car leaves the start.
        for (int i = 0; i <= patches; ++i) {
            put(kPatch * i, 15);
            engine.Frame();
        }
        put(kPatch * patches, start.z);
        engine.Simulate(1);
        // Teleported, the chase camera is still on its way back to the car: put it there.
        gm->CarControls->GetComponentInChildren<ChaseCamera>()->Snap();
    }

    struct Drive {
        std::vector<float> speeds;  // km/h, each second of driving
        std::vector<float> lanes;   // metres right of the centre line, each second
        int framesOffTheGround = 0;  // frames with a wheel in the air
        int framesDriven = 0;
        double roadCovered = 0;  // metres along the road, from the car's position
        double recorded = 0;     // metres, by the trip's recorder
        float profile = 0;       // metres, added to the profile
        double botOdometer = 0;
        float botTopSpeed = 0;
        float botLaneOffset = 0;
        bool leftRoad = false;
        float cameraShake = 0;  // metres: the most the camera's place behind the car moved in a frame
    };

    // Lets the bot get in and drive for `seconds` of driving.
    Drive LetTheBotDrive(double seconds) {
        FindAutopilotObject()->SetActive(true);
        Autopilot* pilot = engine.FindObjectOfType<Autopilot>();
        auto* recorder = car->GetComponent<CheckWrongDirection>();
        auto* controller = car->GetComponent<CarController>();
        while (pilot->step() != Autopilot::Step::Driving) engine.Frame();

        Drive d;
        const double startZ = TrueZ(car);
        const double recorded0 = recorder->totalDistance;
        const float profile0 = GameData::Instance()->DistanceTravelled();
        const double odometer0 = pilot->odometer;
        const Transform* camera = gm->CarControls->transform()->GetChild(0);
        Vector3 lastBehind = camera->position() - car->position();
        const int frames = static_cast<int>(seconds / 0.02);
        for (int f = 1; f <= frames; ++f) {
            engine.Frame();
            const bool grounded = std::all_of(controller->wheels.begin(), controller->wheels.end(),
                                              [](const VehicleWheel& w) { return w.isGrounded; });
            if (!grounded) ++d.framesOffTheGround;
            const Vector3 behind = camera->position() - car->position();
            d.cameraShake = std::max(d.cameraShake, (behind - lastBehind).magnitude());
            lastBehind = behind;
            if (f % 50 == 0) {
                d.speeds.push_back(controller->speed());
                d.lanes.push_back(car->position().x);
            }
        }
        d.framesDriven = frames;
        d.roadCovered = TrueZ(car) - startZ;
        d.recorded = recorder->totalDistance - recorded0;
        d.profile = GameData::Instance()->DistanceTravelled() - profile0;
        d.botOdometer = pilot->odometer - odometer0;
        d.botTopSpeed = pilot->maxSpeedSeen;
        d.botLaneOffset = pilot->maxLaneOffset;
        d.leftRoad = pilot->leftRoad;
        return d;
    }

    Engine engine;
    GameManager* gm = nullptr;
    Transform* car = nullptr;
    ScriptedInputSource* input = nullptr;

private:
    GameObject* FindAutopilotObject() const {
        for (const auto& o : engine.objects())
            if (o->name == "Autopilot") return o.get();
        return nullptr;
    }
};

// Ten hours of driving is a thousand kilometres, and the road has no end: at 2,000 km the bot
// keeps its lane, the car its speed and its wheels on the road just as on the trip's first
// kilometre, and the odometers count what was driven.
TEST(LongTripTest, ADriveTwoThousandKilometresOutIsTheDriveAtTheStart) {
    LongTrip::Drive near, far;
    {
        LongTrip trip;
        trip.GoAhead(0);
        near = trip.LetTheBotDrive(40);
    }
    {
        LongTrip trip;
        trip.GoAhead(668);  // an even number of patches: the desert patch the trip starts on
        ASSERT_GE(TrueZ(trip.car), 2.0e6);
        ASSERT_EQ(trip.gm->patchesRecycled, 668);
        EXPECT_LT(std::abs(trip.car->position().z), 3000.0f) << "the world is kept near the origin";
        // What the trip's holders hand out lands where it is put: a camp the pool had back, the
        // sleep camera.
        auto* pool = trip.gm->GetComponent<ObjectPool>();
        GameObject* camp = pool->GetObject(trip.gm->campBlueOpened.Get());
        pool->ReturnObject(camp);
        camp = pool->GetObject(trip.gm->campBlueOpened.Get());
        const Vector3 spot = trip.car->position() + Vector3(-6.3f, 0, 3.3f);
        camp->transform()->SetPosition(spot);
        EXPECT_LT((camp->transform()->position() - spot).magnitude(), 1e-3f);
        Transform* eye = trip.gm->sleepCam->transform();
        eye->SetPosition(spot + Vector3(0, 1.7f, 0));
        EXPECT_LT((eye->position() - spot - Vector3(0, 1.7f, 0)).magnitude(), 1e-3f);
        pool->ReturnObject(camp);
        far = trip.LetTheBotDrive(40);
    }

    for (const LongTrip::Drive* d : {&near, &far}) {
        const char* at = d == &near ? "at the start" : "2,000 km out";
        EXPECT_EQ(d->framesOffTheGround, 0) << at;
        EXPECT_FALSE(d->leftRoad) << at;
        EXPECT_GT(d->roadCovered, 500) << at;
        EXPECT_NEAR(d->recorded, d->roadCovered, 0.002 * d->roadCovered) << at;
        EXPECT_NEAR(d->profile, d->roadCovered, 0.002 * d->roadCovered) << at;
        EXPECT_NEAR(d->botOdometer, d->roadCovered, 0.002 * d->roadCovered) << at;
        EXPECT_LT(d->cameraShake, 0.05f) << at;
    }
    ASSERT_EQ(far.speeds.size(), near.speeds.size());
    for (std::size_t s = 0; s < near.speeds.size(); ++s) {
        EXPECT_NEAR(far.speeds[s], near.speeds[s], 0.5f) << "km/h after " << s + 1 << " s";
        EXPECT_NEAR(far.lanes[s], near.lanes[s], 0.02f) << "lane after " << s + 1 << " s";
    }
    EXPECT_NEAR(far.roadCovered, near.roadCovered, 1.0);
    EXPECT_NEAR(far.botTopSpeed, near.botTopSpeed, 1.0f) << "the bot reads the car's speed as well";
    EXPECT_NEAR(far.botLaneOffset, near.botLaneOffset, 0.02f);
}


// The moment the world moves back: nothing in the trip notices. The odometer, the profile, the
// car's speed and the camera behind it carry on from the frame before, and the road's next patch
// is still where the road goes on.
TEST(LongTripTest, TheWorldMovingBackIsNotSeenByTheTrip) {
    LongTrip trip;
    torvan::testing::TakeTheWheel(trip.engine, *trip.input);
    auto* body = trip.car->GetComponent<Rigidbody>();
    auto* recorder = trip.car->GetComponent<CheckWrongDirection>();
    auto* controller = trip.car->GetComponent<CarController>();
    const Transform* camera = trip.gm->CarControls->transform()->GetChild(0);
    WorldOrigin& origin = WorldOrigin::Current();
    PlaceAt(trip.car, 2, trip.car->position().y, 2700);
    body->SetVelocity(Vector3(0, 0, 25));
    trip.input->SetDriving(1, 0, 0, false);
    trip.engine.Frame();
    trip.gm->CarControls->GetComponentInChildren<ChaseCamera>()->Snap();

    struct Frame {
        double z, recorded;
        float profile, speed;
        Vector3 velocity, behind;
    };
    auto look = [&] {
        return Frame{TrueZ(trip.car), recorder->totalDistance, GameData::Instance()->DistanceTravelled(),
                     controller->speed(), body->velocity(), camera->position() - trip.car->position()};
    };
    std::vector<Frame> frames{look()};
    int shiftedAt = -1;
    for (int f = 1; f < 1000 && shiftedAt < 0; ++f) {
        trip.engine.Frame();
        frames.push_back(look());
        if (origin.shiftCount() == 1 && shiftedAt < 0) shiftedAt = f;
    }
    ASSERT_GT(shiftedAt, 0) << "the car passed 3000 m";
    for (int f = 0; f < 20; ++f) {
        trip.engine.Frame();
        frames.push_back(look());
    }
    EXPECT_DOUBLE_EQ(origin.offset().z, kPatch);
    EXPECT_LT(std::abs(trip.car->position().z), 100.0f);

    // Every frame round the shift, the shift's among them, moves the car by what it drives in a
    // frame (the camera has long caught up with the car's start).
    for (std::size_t f = frames.size() - 40; f < frames.size(); ++f) {
        const Frame &a = frames[f - 1], &b = frames[f];
        const double moved = b.z - a.z;
        EXPECT_GT(moved, 0.4) << "frame " << f;
        EXPECT_LT(moved, 0.7) << "frame " << f;
        EXPECT_NEAR(b.recorded - a.recorded, moved, 0.01) << "frame " << f;
        EXPECT_NEAR(b.profile - a.profile, moved, 0.01) << "frame " << f;
        EXPECT_LT(std::abs(b.speed - a.speed), 0.5f) << "frame " << f;
        EXPECT_LT((b.velocity - a.velocity).magnitude(), 0.2f) << "frame " << f;
        EXPECT_LT((b.behind - a.behind).magnitude(), 0.05f) << "frame " << f;
    }
    EXPECT_EQ(WorldOrigin::Current().TruePosition(Vector3(0, 0, static_cast<float>(trip.gm->NextPatchPosition().z))).z,
              3 * kPatch)
        << "the next patch goes on where the road does";
}

// A trip after one that moved the world back measures the road from its own start.
TEST(LongTripTest, TheNextTripOfTheRunMeasuresTheRoadFromItsOwnStart) {
    Engine engine;
    engine.AddSceneToBuild(2, "Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
    engine.LoadScene(2);
    engine.RunFrames(2);
    Transform* car = GameManager::Instance->PlayerCar->transform();
    const float start = car->position().z;
    car->SetPosition(car->position() + Vector3(0, 0, 3500));
    engine.RunFrames(2);
    ASSERT_EQ(WorldOrigin::Current().shiftCount(), 1);
    EXPECT_NEAR(TripReport()["car_z_m"].get<double>(), start + 3500, 1.0);

    GUIManager::Instance->OnRestart();
    engine.RunFrames(2);
    ASSERT_NE(GameManager::Instance->PlayerCar.Get(), nullptr);
    EXPECT_NEAR(TripReport()["car_z_m"].get<double>(), start, 0.5) << "the new trip is at its start";
}

}  // namespace
