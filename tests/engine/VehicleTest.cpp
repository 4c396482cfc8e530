/*
 * Tests a drivable car from its parts up to whole drives. Gearbox, VehicleEngine and
 * EngineIgnition are fed numbers directly, with no world around them. The car tests build a flat
 * road and a VehicleSetup car, let it drop onto its springs, put controls into a scripted input
 * source, step the engine and read speed, gear, wheels and heading. Order matters there: settle
 * first, then drive, since a controls setting holds until the next one replaces it. Later groups
 * compare cars on different ground, repeat a run bit for bit, copy a car and follow one with a
 * camera.
 */
#include <gtest/gtest.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/EngineIgnition.h"
#include "engine/vehicle/Gearbox.h"
#include "engine/vehicle/GroundSurface.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleEngine.h"
#include "engine/vehicle/VehicleSetup.h"

using namespace torvan;

namespace {

// One second is 50 of these steps, which is what the step counts in the gearbox and ignition tests
// are based on.
constexpr float kStep = 0.02f;

// ---------------------------------------------------------------------------------------------
// Gearbox

TEST(GearboxTest, ShiftsUpOneGearAtATimeAsTheWheelsSpeedUp) {
    Gearbox box;
    std::vector<int> gears{box.gear()};
    std::vector<float> rpmBeforeShift;
    // Wheel speed rising steadily from rest to ~2000 rpm (about 260 km/h on a 0.35 m wheel).
    for (int i = 0; i < 2000; ++i) {
        // Wheel speed rises by 1 rpm per step, so 2000 steps cover 40 s, slow enough for a pause
        // between shifts to finish before the next shift point is reached.
        const float wheelRpm = static_cast<float>(i);
        const int before = box.gear();
        box.Update(wheelRpm, kStep);
        if (box.gear() != before) {
            gears.push_back(box.gear());
            // The engine speed is worked out with the gear held before the update, because that is
            // the speed the shift was decided on. In first, with a total ratio of 13.26, 500 wheel
            // rpm is 6630 engine rpm.
            rpmBeforeShift.push_back(wheelRpm * box.TotalRatio(before));
        }
    }
    EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5}));
    for (float rpm : rpmBeforeShift) EXPECT_GT(rpm, box.upshiftRpm);
}

TEST(GearboxTest, PausesBetweenShiftsAndHoldsAGearTheLowerOneWouldOverrev) {
    Gearbox box;
    box.Update(2000, kStep);  // far past the upshift point in first
    EXPECT_EQ(box.gear(), 2);
    EXPECT_TRUE(box.shifting());
    // The cast drops a partial step, so the loop covers no more than the pause itself. The two
    // updates after the check leave room for the rest of the pause and for the shift to third.
    const int pauseSteps = static_cast<int>(box.shiftTime / kStep);
    for (int i = 0; i < pauseSteps; ++i) box.Update(2000, kStep);
    EXPECT_EQ(box.gear(), 2) << "no second shift while the clutch is open";
    box.Update(2000, kStep);
    box.Update(2000, kStep);
    EXPECT_EQ(box.gear(), 3);

    // Braking from top gear to a crawl walks back down to first and stays there.
    Gearbox slowing;
    // 400 steps are 8 s, enough for the whole climb with its pauses. Top gear holds even though
    // the wheels would still call for a higher one.
    for (int i = 0; i < 400; ++i) slowing.Update(2000, kStep);
    ASSERT_EQ(slowing.gear(), 5);
    for (int i = 0; i < 400; ++i) slowing.Update(100, kStep);
    EXPECT_EQ(slowing.gear(), 1);
    for (int i = 0; i < 50; ++i) slowing.Update(0, kStep);
    EXPECT_EQ(slowing.gear(), 1) << "never below first on its own";
}

TEST(GearboxTest, DownshiftWaitsUntilTheLowerGearFits) {
    Gearbox box;
    box.forwardRatios = {3.0f, 1.0f};
    box.finalDrive = 1.0f;
    box.upshiftRpm = 5000;
    box.downshiftRpm = 2000;
    // In first, 5500 wheel rpm gives 16500 at the engine, so the box shifts. In second it is still
    // 5500, over the upshift point, but there is no third gear to go to.
    for (int i = 0; i < 40; ++i) box.Update(5500, kStep);
    ASSERT_EQ(box.gear(), 2);
    // 1900 rpm in second is below the downshift point, but first would turn 5700 > 5000.
    for (int i = 0; i < 40; ++i) box.Update(1900, kStep);
    EXPECT_EQ(box.gear(), 2);
    // First gear would now turn 3 x 1600 = 4800 rpm, under the upshift point of 5000, so the
    // downshift is allowed. It also means the box does not bounce straight back to second.
    for (int i = 0; i < 40; ++i) box.Update(1600, kStep);
    EXPECT_EQ(box.gear(), 1);
}

TEST(GearboxTest, RatiosAndDriverSelectedGears) {
    Gearbox box;
    EXPECT_FLOAT_EQ(box.TotalRatio(1), 3.4f * 3.9f);
    // The negative ratio keeps engine speed positive when backing up: wheel rpm is negative then,
    // and the two signs cancel.
    EXPECT_FLOAT_EQ(box.TotalRatio(Gearbox::kReverse), -3.3f * 3.9f);
    EXPECT_EQ(box.TotalRatio(Gearbox::kNeutral), 0);
    EXPECT_EQ(box.TotalRatio(6), 0) << "a gear that does not exist";
    box.SelectReverse();
    EXPECT_EQ(box.gear(), Gearbox::kReverse);
    for (int i = 0; i < 100; ++i) box.Update(3000, kStep);
    EXPECT_EQ(box.gear(), Gearbox::kReverse) << "the shift logic never leaves reverse";
    box.SelectForward();
    EXPECT_EQ(box.gear(), 1);
    // Two seconds at this speed let the box pick its own gear. Selecting forward again must keep
    // that gear, since a reset to first would make the engine overrev.
    for (int i = 0; i < 100; ++i) box.Update(1000, kStep);
    const int cruising = box.gear();
    box.SelectForward();
    EXPECT_EQ(box.gear(), cruising) << "already in a forward gear";
}

// ---------------------------------------------------------------------------------------------
// Engine speed and torque

TEST(VehicleEngineTest, RpmFollowsTheWheelsBetweenIdleAndRedline) {
    VehicleEngine engine;
    // Coupled speed is wheel rpm times ratio, held between 1000 and 6000: 10 x 13.26 is 133 and
    // gives idle, 1000 x 13.26 is 13260 and gives redline. At launch the throttle raises the lower
    // limit from 1000 to 2800, so half throttle gives 1900. In neutral the throttle spans idle to
    // redline, so half gives 3500.
    const float first = 3.4f * 3.9f;
    struct Case {
        const char* what;
        float wheelRpm, ratio, throttle;
        bool running;
        float expected;
    } cases[] = {
        {"stopped engine", 300, first, 1, false, 0},
        {"idle at rest", 0, first, 0, true, 1000},
        {"idle rolling slowly", 10, first, 0, true, 1000},
        {"coupled to the wheels", 100, first, 0, true, 100 * first},
        {"coupled in reverse", -100, -3.3f * 3.9f, 0, true, 100 * 3.3f * 3.9f},
        {"clutch slips at launch", 0, first, 1, true, 2800},
        {"half throttle launch", 0, first, 0.5f, true, 1900},
        {"limited at redline", 1000, first, 1, true, 6000},
        {"neutral revs freely", 0, 0, 0.5f, true, 3500},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(engine.Rpm(c.wheelRpm, c.ratio, c.throttle, c.running), c.expected) << c.what;
}

TEST(VehicleEngineTest, TorqueFollowsTheCurveAndTheLimiterCutsIt) {
    VehicleEngine engine;
    // Torque is the 320 peak times the curve value times the throttle, so half throttle at the
    // peak gives half of it.
    EXPECT_FLOAT_EQ(engine.Torque(4000, 1), 320);
    EXPECT_FLOAT_EQ(engine.Torque(4000, 0.5f), 160);
    EXPECT_FLOAT_EQ(engine.Torque(3250, 1), 320 * 0.925f) << "halfway between two points";
    EXPECT_FLOAT_EQ(engine.Torque(500, 1), 320 * 0.55f) << "below the curve: its first value";
    // Just below redline the curve still applies: 0.999 of the way from 0.95 to 0.75 leaves about
    // 240. One rpm later the limiter cuts torque to zero in a single jump.
    EXPECT_FLOAT_EQ(engine.Torque(5999, 1), 320 * (0.95f + (0.75f - 0.95f) * 0.999f));
    EXPECT_EQ(engine.Torque(6000, 1), 0) << "the limiter";
    EXPECT_EQ(engine.Torque(3000, 0), 0);
}

// ---------------------------------------------------------------------------------------------
// Ignition

TEST(EngineIgnitionTest, StartsAfterExactlyOneSecondOfFixedSteps) {
    EngineIgnition key;
    key.Toggle();
    EXPECT_TRUE(key.cranking());
    EXPECT_FALSE(key.running());
    // Adding 0.02f fifty times need not give exactly 1, so the test pins the step on which the
    // engine catches. The loop runs on to step 60 to show that Advance reports the catch once and
    // not on later steps.
    int caughtAt = -1;
    for (int step = 1; step <= 60; ++step)
        if (key.Advance(kStep)) {
            EXPECT_EQ(caughtAt, -1) << "catches once";
            caughtAt = step;
        }
    EXPECT_EQ(caughtAt, 50);
    EXPECT_TRUE(key.running());
    EXPECT_FALSE(key.cranking());
}

TEST(EngineIgnitionTest, StopsAtOnceAndARestartCranksAfresh) {
    EngineIgnition key;
    key.SetRunning(true);
    key.Toggle();
    EXPECT_FALSE(key.running()) << "stops with no delay";
    EXPECT_FALSE(key.cranking());
    // Five seconds is well past the one-second crank, so the engine stays off because nobody
    // turned the key, not because too little time went by.
    EXPECT_FALSE(key.Advance(5)) << "a stopped key never catches on its own";

    key.Toggle();
    for (int i = 0; i < 30; ++i) key.Advance(kStep);
    key.Toggle();  // turned again mid-crank: starts over
    // The loop counts the calls that did not catch, hence the extra one below. A crank that kept
    // its first 30 steps would catch after 20 more instead of 50.
    int steps = 0;
    while (!key.Advance(kStep)) ++steps;
    EXPECT_EQ(steps + 1, 50);
}

TEST(EngineIgnitionTest, MarkingADeadEngineKeepsACrankInProgress) {
    EngineIgnition key;
    key.Toggle();
    for (int i = 0; i < 10; ++i) key.Advance(kStep);
    // Marking the engine stopped clears a running state but leaves the crank's progress alone: 10
    // steps before and 40 after still add up to the 50 needed.
    key.MarkStopped();
    EXPECT_TRUE(key.cranking());
    for (int i = 0; i < 40; ++i) key.Advance(kStep);
    EXPECT_TRUE(key.running());
    key.MarkStopped();
    EXPECT_FALSE(key.running());
}

// ---------------------------------------------------------------------------------------------
// The car on the road

constexpr float kGroundLength = 6000;
// Far enough from either end of the road for every drive below.
constexpr float kStartZ = -2000;

/// A flat road (a static box, top at y = 0) and a car on it, nose along +Z, driven through a
/// scripted input source.
class VehicleFixture : public ::testing::Test {
protected:
    Engine engine;
    ScriptedInputSource* input = nullptr;
    GameObject* carObject = nullptr;
    VehicleController* car = nullptr;

    // GoogleTest calls SetUp once the object is fully constructed, so this virtual call reaches a
    // derived fixture's answer. It has to be settled here because the car is given the flag while
    // it is being built.
    void SetUp() override { Build(EngineRunningAtStart()); }
    virtual bool EngineRunningAtStart() const { return true; }

    void Build(bool engineRunning) {
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        engine.CreateScene("Road", [&](Scene& scene) {
            GameObject* ground = scene.CreateGameObject("Ground");
            auto* box = ground->AddComponent<BoxCollider>();
            // The box is 2 high and centred at y = -1, which puts its top at 0. Its length spans z
            // from -3000 to 3000, so a car starting at -2000 has 5000 m ahead; 40 s at 200 km/h
            // takes about 2200 m.
            box->size = Vector3(400, 2, kGroundLength);
            box->center = Vector3(0, -1, 0);
            carObject = scene.CreateGameObject("Car");
            // The small height lets the car come down onto its springs instead of starting with
            // its wheels pressed into the road.
            carObject->transform()->SetPosition(Vector3(0, 0.05f, kStartZ));
            car = VehicleSetup{}.Apply(*carObject);
            car->engineRunningAtStart = engineRunning;
            car->canControl = true;
        });
    }

    Rigidbody& body() { return *car->rigidbody(); }
    // The values stay in force until the next call, so a test sets them once and then steps as
    // many frames as it needs.
    void Drive(float throttle, float brake = 0, float steer = 0, bool handbrake = false) {
        input->SetDriving(throttle, brake, steer, handbrake);
    }
    /// Lets the car drop onto its springs and come to rest.
    void Settle() { engine.Simulate(2); }
    float Heading() const {
        // With x before z, the angle is 0 along +Z and grows to the right: a forward of (1, 0, 1)
        // gives 45 degrees.
        const Vector3 f = carObject->transform()->forward();
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }
};

TEST_F(VehicleFixture, SettlesOnItsWheelsUprightAndStill) {
    Settle();
    EXPECT_EQ(car->groundedWheels(), 4);
    EXPECT_LT(body().velocity().magnitude(), 0.02f);
    EXPECT_GT(Vector3::Dot(carObject->transform()->up(), Vector3::up()), 0.9999f);
    // On its springs: the body's underside clears the road, the tyres touch it.
    const VehicleSetup setup;
    // The chassis box is centred on chassisCenter, so its lowest face is half its height below
    // that. The figures come from a default VehicleSetup, the same as the one that built the car.
    const float underside =
        carObject->transform()->position().y + setup.chassisCenter.y - setup.chassisSize.y / 2;
    EXPECT_GT(underside, 0.15f);
    for (const VehicleWheel& w : car->wheels) {
        ASSERT_TRUE(w.visual);
        // The visual's position is the hub, so with the road at y = 0 a tyre that just touches it
        // has its hub one wheel radius up.
        EXPECT_NEAR(w.visual->position().y, setup.wheelRadius, 0.02f) << "a tyre rests on the road";
        EXPECT_LT(w.suspensionLength, setup.suspensionRestLength) << "the springs carry the weight";
    }
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one VehicleFixture already has.
class TopSpeedTest : public VehicleFixture, public ::testing::WithParamInterface<float> {};

TEST_P(TopSpeedTest, FullThrottleClimbsToTopSpeedAndNeverPassesIt) {
    const float top = GetParam();
    car->maxSpeed = top;
    Settle();
    Drive(1);
    float fastest = 0;
    float previous = 0;
    // A loss counts when it exceeds 0.5 km/h in one frame and the car is below 90% of its limit,
    // so small corrections near the top are ignored. With a limit of 120, that covers speeds under
    // 108.
    bool slowedBeforeTop = false;
    for (int frame = 0; frame < 1500; ++frame) {  // 30 s
        engine.Frame();
        const float v = car->speed();
        fastest = Mathf::Max(fastest, v);
        // Gear changes open the clutch for a moment; apart from that the car keeps gaining.
        if (v < previous - 0.5f && v < top * 0.9f) slowedBeforeTop = true;
        previous = v;
    }
    EXPECT_FALSE(slowedBeforeTop);
    // The speed may pass the limit by 2% and must end within 3% of it: for 177 that is at most
    // about 180.5 at any frame and at least about 171.7 at the end.
    EXPECT_LE(fastest, top * 1.02f);
    EXPECT_GE(car->speed(), top * 0.97f);
}

INSTANTIATE_TEST_SUITE_P(Vehicle, TopSpeedTest, ::testing::Values(60.0f, 120.0f, 177.0f));

TEST_F(VehicleFixture, GearboxShiftsUpAsTheCarGathersSpeed) {
    car->maxSpeed = 200;
    Settle();
    Drive(1);
    std::vector<int> gears{car->gear()};
    float highestRpm = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        engine.Frame();
        // A gear is stored when it differs from the last one stored, so a downshift or a skipped
        // gear would leave a step other than +1 in the list.
        if (car->gear() != gears.back()) gears.push_back(car->gear());
        highestRpm = Mathf::Max(highestRpm, car->engineRPM());
    }
    ASSERT_GE(gears.size(), 4u) << "reached fourth gear";
    for (std::size_t i = 1; i < gears.size(); ++i)
        EXPECT_EQ(gears[i], gears[i - 1] + 1) << "one gear at a time, up";
    EXPECT_LE(highestRpm, car->engine.redlineRpm);
    EXPECT_GT(car->speed(), 150.0f);
}

TEST_F(VehicleFixture, BrakeBringsItToAStandstill) {
    Settle();
    Drive(1);
    while (car->speed() < 80) engine.Frame();
    const float startZ = carObject->transform()->position().z;
    Drive(0, 1);
    // The cap of 500 frames is 10 s. If the brakes do not work, the loop still ends and the
    // five-second check below fails.
    int frames = 0;
    while (car->forwardSpeed() > 0.5f && frames < 500) {
        engine.Frame();
        ++frames;
    }
    EXPECT_LT(frames * 0.02f, 5.0f) << "stops from 80 km/h within five seconds";
    const float distance = carObject->transform()->position().z - startZ;
    // 80 km/h is 22.2 m/s, so stopping within 40 m takes an average of about 6.2 m/s² or more. The
    // lower bound of 8 m rejects a stop that is too sudden to be real.
    EXPECT_LT(distance, 40.0f);
    EXPECT_GT(distance, 8.0f) << "no brake stops a car dead";
    // Holding the brake keeps it stopped until the reverse delay has passed.
    engine.Simulate(0.2f);
    EXPECT_LT(car->speed(), 1.0f);
}

class SteeringTest : public VehicleFixture, public ::testing::WithParamInterface<float> {};

TEST_P(SteeringTest, TurnsTheWayTheStickPoints) {
    const float steer = GetParam();
    Settle();
    Drive(1);
    while (car->speed() < 40) engine.Frame();
    // Part throttle keeps the car moving through the turn. The steering is added only above 40
    // km/h, so the heading change comes from a car that is already rolling.
    Drive(0.4f, 0, steer);
    engine.Simulate(2);
    const float heading = Heading();  // degrees, right of the start positive
    if (steer == 0) {
        EXPECT_NEAR(heading, 0, 0.5f);
    } else {
        // Multiplying by the stick value folds both directions into one check: a heading of -35
        // with the stick at -1 gives 35, while a turn the wrong way gives a negative number.
        EXPECT_GT(heading * steer, 20.0f);
        EXPECT_GT(car->steerAngle() * steer, 0.0f);
    }
    EXPECT_EQ(car->groundedWheels(), 4) << "stays on its wheels";
}

INSTANTIATE_TEST_SUITE_P(Vehicle, SteeringTest, ::testing::Values(1.0f, -1.0f, 0.0f));

TEST_F(VehicleFixture, WheelVisualsFollowSteeringAndRolling) {
    Settle();
    Drive(1);
    engine.Simulate(1);
    Drive(1, 0, 1);
    engine.Simulate(0.5f);
    // The visuals turn with the body as well, so the body's rotation is read after the last step
    // and taken out below. Otherwise the car's own turn would look like a steered rear wheel.
    const Quaternion bodyRotation = carObject->transform()->rotation();
    const auto& front = car->wheels[0];
    const auto& rear = car->wheels[2];
    // Relative to the body, a front wheel points right of the nose, a rear wheel straight ahead.
    const Vector3 frontAxis = Quaternion::Inverse(bodyRotation) * front.visual->right();
    const Vector3 rearAxis = Quaternion::Inverse(bodyRotation) * rear.visual->right();
    // A wheel steered right by an angle has its right axis at z = -sin(angle), so -0.1 stands for
    // about 5.7 degrees.
    EXPECT_LT(frontAxis.z, -0.1f) << "the axle of a wheel turned right points back on its right end";
    EXPECT_NEAR(rearAxis.z, 0, 1e-3f);
    // Rolling turns a wheel about its right axis and leaves that axis where it is, so the axis
    // checks cannot see it and the spin angle is read instead.
    EXPECT_GT(rear.spinAngle, 90.0f) << "rolled forward";
    EXPECT_NEAR(front.visual->position().y, VehicleSetup{}.wheelRadius, 0.05f);
}

// ---------------------------------------------------------------------------------------------
// Steering at speed and the ground under the tyres

/// A world of its own with the ground `makeGround` lays (top at y = 0) and a car on it, nose
/// along +Z, for comparing one car on two kinds of ground in one test.
struct TestTrack {
    Engine engine;
    ScriptedInputSource* input = nullptr;
    VehicleController* car = nullptr;

    explicit TestTrack(const std::function<void(Scene&)>& makeGround) {
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        engine.CreateScene("Track", [&](Scene& scene) {
            // The ground is laid in the same callback and before the car, so it is there when the
            // car first drops.
            makeGround(scene);
            GameObject* object = scene.CreateGameObject("Car");
            object->transform()->SetPosition(Vector3(0, 0.05f, kStartZ));
            car = VehicleSetup{}.Apply(*object);
            car->engineRunningAtStart = true;
            car->canControl = true;
        });
        engine.Simulate(2);  // down onto its springs
    }
    // Sets the controls and steps a single frame, so a caller can look at the speed between frames
    // and change the throttle. The brake is always 0 here; code that brakes sets the input itself.
    void DriveAt(float throttle, float steer = 0) {
        input->SetDriving(throttle, 0, steer, false);
        engine.Frame();
    }
    float Heading() const {
        const Vector3 f = car->transform()->forward();
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }
};

/// Ground from x = `left` to x = `right` along the whole road.
GameObject* MakeStrip(Scene& scene, const char* name, float left, float right) {
    GameObject* ground = scene.CreateGameObject(name);
    // The object is moved to the middle of the strip and the box is as wide as the gap: from -200
    // to 0 gives a centre at x = -100 and a width of 200.
    ground->transform()->SetPosition(Vector3((left + right) * 0.5f, 0, 0));
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = Vector3(right - left, 2, kGroundLength);
    box->center = Vector3(0, -1, 0);
    return ground;
}

void PlainRoad(Scene& scene) { MakeStrip(scene, "Road", -200, 200); }

// Turns existing ground into sand by adding a GroundSurface with less grip and two kinds of drag,
// and returns the same object so that it can wrap a MakeStrip call.
GameObject* LooseSand(GameObject* ground) {
    auto* sand = ground->AddComponent<GroundSurface>();
    sand->grip = 0.6f;
    sand->rollingResistance = 0.1f;
    sand->speedResistance = 0.02f;
    return ground;
}

TEST(VehicleHandlingTest, FullSteeringAtSpeedTurnsLikeACarAndTheUpgradeStillCounts) {
    // Two seconds of full lock at 90 km/h: a road car turns a fraction of a quarter circle, not
    // the whole of it that the tyres' full grip would allow.
    struct Case {
        // The second case raises the sensitivity by 10%. The limits are degrees turned in two
        // seconds.
        float sensitivity, lowest, highest;
    } cases[] = {{15, 15, 50}, {16.5f, 15, 55}};
    std::vector<float> turned;
    for (const Case& c : cases) {
        // The track is built inside the loop, so each sensitivity starts with a fresh world and a
        // car at rest on the same spot.
        TestTrack track(PlainRoad);
        VehicleController& car = *track.car;
        car.steeringSensitivity = c.sensitivity;
        for (int frame = 0; frame < 1500 && car.forwardSpeed() < 90; ++frame) track.DriveAt(1);
        const float start = track.Heading();
        // The throttle is switched by speed to hold the car near 90 while the tyres slow it.
        // Letting it slow down freely would mix the effect of a lower speed into the angle turned.
        for (int frame = 0; frame < 100; ++frame) track.DriveAt(car.forwardSpeed() < 90 ? 1.0f : 0.2f, 1);
        // Heading wraps at 180 degrees. Plain subtraction works because the car starts almost
        // straight and the turns expected here end far short of that.
        const float turn = track.Heading() - start;
        EXPECT_GE(turn, c.lowest) << "sensitivity " << c.sensitivity;
        EXPECT_LE(turn, c.highest) << "sensitivity " << c.sensitivity;
        EXPECT_GT(car.speed(), 70.0f) << "held its speed through the turn instead of spinning";
        EXPECT_EQ(car.groundedWheels(), 4);
        turned.push_back(turn);
    }
    EXPECT_GT(turned[1], turned[0] + 1) << "a steering upgrade turns the car harder";

    // At a walking pace the wheels still go to nearly full lock, to turn round on the road.
    TestTrack track(PlainRoad);
    while (track.car->forwardSpeed() < 5) track.DriveAt(1);
    // Half a second of full stick must bring the wheels past 85% of their maximum angle, which
    // shows that the limit on steering depends on speed.
    for (int frame = 0; frame < 25; ++frame) track.DriveAt(0, 1);
    EXPECT_GT(track.car->steerAngle(), track.car->maxSteerAngle * 0.85f);
}

/// Top speed after 25 s of full throttle, the metres the car then coasts from 60 km/h down to
/// 5 km/h, and the lowest forward speed in the 10 s after that.
struct OffRoadFigures {
    float topSpeed, coastDistance, slowestAfterStop;
};

OffRoadFigures TopSpeedAndCoast(TestTrack& track) {
    VehicleController& car = *track.car;
    OffRoadFigures out{};
    for (int frame = 0; frame < 1250; ++frame) track.DriveAt(1);
    out.topSpeed = car.forwardSpeed();
    // The brake brings a faster car down to 60 so that coasting starts from the same speed. A car
    // that never got above 60 skips this and coasts from the speed it has.
    while (car.forwardSpeed() > 60) {
        track.input->SetDriving(0, 1, 0, false);
        track.engine.Frame();
    }
    const float from = car.transform()->position().z;
    for (int frame = 0; frame < 3000 && car.forwardSpeed() > 5; ++frame) track.DriveAt(0);
    out.coastDistance = car.transform()->position().z - from;
    // Starting from the current speed and taking the minimum over the next 500 frames records any
    // backward roll, which shows as a negative value.
    out.slowestAfterStop = car.forwardSpeed();
    for (int frame = 0; frame < 500; ++frame) {
        track.DriveAt(0);
        out.slowestAfterStop = Mathf::Min(out.slowestAfterStop, car.forwardSpeed());
    }
    return out;
}

TEST(VehicleHandlingTest, SandCostsTopSpeedAndCoastsShortWithoutPushingTheCarBack) {
    TestTrack road(PlainRoad);
    const OffRoadFigures onRoad = TopSpeedAndCoast(road);
    // The sand figures below are judged as fractions of this run, so a road car that fell short
    // would make those checks too easy to pass.
    EXPECT_GT(onRoad.topSpeed, road.car->maxSpeed * 0.97f) << "the road baseline reaches the top speed";

    TestTrack sand([](Scene& scene) { LooseSand(MakeStrip(scene, "Sand", -200, 200)); });
    const OffRoadFigures inSand = TopSpeedAndCoast(sand);
    EXPECT_LT(sand.car->wheels[0].groundGrip, 1.0f) << "the wheels know what they stand on";
    EXPECT_LT(inSand.topSpeed, onRoad.topSpeed * 0.85f);
    EXPECT_GT(inSand.topSpeed, 30.0f) << "sand is slow going, not a wall";
    EXPECT_LT(inSand.coastDistance, onRoad.coastDistance * 0.5f);
    EXPECT_GT(inSand.slowestAfterStop, -0.2f) << "loose ground stops a car, it doesn't push it back";
}

TEST(VehicleHandlingTest, TwoWheelsInTheSandPullTheCarTowardsIt) {
    // Road left of the car's centre line, sand right of it.
    TestTrack track([](Scene& scene) {
        MakeStrip(scene, "Road", -200, 0);
        LooseSand(MakeStrip(scene, "Sand", 0, 200));
    });
    // The stick stays centred for these two seconds, so the heading can only come from the
    // difference in drag between the two sides.
    for (int frame = 0; frame < 100; ++frame) track.DriveAt(1);
    const VehicleWheel& frontLeft = track.car->wheels[0];
    const VehicleWheel& frontRight = track.car->wheels[1];
    // Plain ground carries no GroundSurface, and its wheels must read exactly 1 and 0. The exact
    // comparison shows that the sand next to it does not leak across the edge at x = 0.
    EXPECT_EQ(frontLeft.groundGrip, 1.0f);
    EXPECT_EQ(frontLeft.groundResistance, 0.0f);
    EXPECT_LT(frontRight.groundGrip, 1.0f);
    EXPECT_GT(frontRight.groundResistance, 0.0f);
    EXPECT_GT(track.Heading(), 1.0f) << "the drag on the right-hand wheels turns the nose right";
}

// The same road and car with the engine off. The override is read during SetUp, so the car starts
// dead instead of being switched off after it has run.
class StoppedCarFixture : public VehicleFixture {
protected:
    bool EngineRunningAtStart() const override { return false; }
};

TEST_F(StoppedCarFixture, WontPullUntilASecondAfterTheEngineStarts) {
    Settle();
    // The throttle stays down for the whole test. The car pulls away at the end without new input,
    // so the engine's state is what held it back.
    Drive(1);
    engine.Simulate(1);
    EXPECT_FALSE(car->engineRunning());
    EXPECT_EQ(car->throttlePermission, 0);
    EXPECT_LT(car->speed(), 0.1f) << "a dead engine does not pull";
    EXPECT_EQ(car->engineRPM(), 0);

    car->ToggleEngine();
    EXPECT_TRUE(car->engineStarting());
    // Frames are counted because the limit is exact: 49 leave the crank at 0.98 s, and the next
    // one completes the second and opens the throttle.
    engine.RunFrames(49);  // 0.98 s
    EXPECT_FALSE(car->engineRunning());
    EXPECT_LT(car->speed(), 0.1f) << "still cranking";
    engine.RunFrames(1);
    EXPECT_TRUE(car->engineRunning());
    EXPECT_EQ(car->throttlePermission, 1);
    engine.Simulate(1);
    EXPECT_GT(car->speed(), 5.0f);
}

TEST_F(VehicleFixture, StoppingTheEngineCutsTheThrottleAtOnce) {
    Settle();
    Drive(1);
    engine.Simulate(3);
    const float before = car->speed();
    car->ToggleEngine();
    // These two checks run before another frame, so the toggle itself must cut the engine and the
    // throttle. The speed and the rpm reading are checked after one step.
    EXPECT_FALSE(car->engineRunning());
    EXPECT_EQ(car->throttlePermission, 0);
    engine.Frame();
    EXPECT_LT(car->speed(), before) << "coasting from the very next step";
    EXPECT_EQ(car->engineRPM(), 0);
    engine.Simulate(2);
    EXPECT_LT(car->speed(), before - 1);
}

TEST_F(VehicleFixture, WithoutADriverItIgnoresTheControlsAndHoldsStill) {
    Settle();
    car->canControl = false;
    Drive(1, 0, 1);
    engine.Simulate(2);
    EXPECT_LT(car->speed(), 0.1f);
    // The source still reports full throttle and right stick, so zero here means the controller
    // discards them when nobody is driving.
    EXPECT_EQ(car->throttleInput, 0);
    EXPECT_EQ(car->steerAngle(), 0);
}

TEST_F(VehicleFixture, HoldingTheBrakeAtAStandstillBacksUp) {
    Settle();
    Drive(0, 1);
    // A third of a second is too short for the reverse delay, so the same pedal still counts as a
    // brake. Held for 8 s more, it selects reverse and drives backwards.
    engine.Simulate(0.3f);
    EXPECT_NE(car->gear(), Gearbox::kReverse);
    engine.Simulate(8);
    EXPECT_EQ(car->gear(), Gearbox::kReverse);
    EXPECT_LT(car->forwardSpeed(), -10.0f);
    // Forward speed is negative when backing up, so the limit is a lower bound: with a maximum of
    // 30 the value may go down to -30.6.
    EXPECT_GE(car->forwardSpeed(), -car->maxReverseSpeed * 1.02f);
    Drive(1);  // the throttle brakes the backing car, then drives it forward
    engine.Simulate(4);
    EXPECT_GT(car->forwardSpeed(), 5.0f);
    EXPECT_GE(car->gear(), 1);
}

TEST_F(VehicleFixture, TriggersOnTheRoadDoNotCarryTheWheels) {
    GameObject* trigger = GameObject::Create("PatchTrigger");
    auto* box = trigger->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vector3(20, 4, 20);
    // The trigger surrounds the car before it has settled. If the wheels took it for ground, they
    // would come to rest at a height other than one radius above the road.
    trigger->transform()->SetPosition(carObject->transform()->position());
    Settle();
    EXPECT_NEAR(car->wheels[0].visual->position().y, VehicleSetup{}.wheelRadius, 0.02f);
}

/// A fixed drive: off the line, a weave, a brake, the handbrake. Returns the final pose and
/// velocity as raw floats.
std::vector<float> ScriptedRun() {
    Engine engine;
    auto& input = InputSystem::Get().CreateSource<ScriptedInputSource>();
    VehicleController* car = nullptr;
    engine.CreateScene("Road", [&](Scene& scene) {
        auto* ground = scene.CreateGameObject("Ground")->AddComponent<BoxCollider>();
        ground->size = Vector3(400, 2, kGroundLength);
        ground->center = Vector3(0, -1, 0);
        GameObject* object = scene.CreateGameObject("Car");
        car = VehicleSetup{}.Apply(*object);
        car->engineRunningAtStart = true;
        car->canControl = true;
    });
    for (int frame = 0; frame < 1500; ++frame) {
        // Time is worked out from the frame number, not read from a clock, so both runs get
        // identical input. The throttle is held for 20 s, then the brake, with the handbrake added
        // after 25 s, while the steering sways with a period of about 9 s.
        const float t = static_cast<float>(frame) * 0.02f;
        input.SetDriving(t < 20 ? 1.0f : 0.0f, t >= 20 ? 1.0f : 0.0f, std::sin(t * 0.7f), t > 25);
        engine.Frame();
    }
    const Transform* tr = car->transform();
    const Vector3 p = tr->position();
    const Quaternion q = tr->rotation();
    const Vector3 v = car->rigidbody()->velocity();
    return {
        p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, car->engineRPM(), static_cast<float>(car->gear())};
}

TEST(VehicleDeterminismTest, TwoRunsAgreeBitForBit) {
    const std::vector<float> a = ScriptedRun();
    const std::vector<float> b = ScriptedRun();
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats, for which 0 and -0 are equal. The size
    // check above comes first because this call reads as many bytes from b as a holds.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // Index 2 is the final z. This car starts at the origin, not at kStartZ, so its distance from
    // 0 is the distance driven; two cars that never moved would also agree bit for bit.
    EXPECT_GT(std::fabs(a[2]), 100.0f) << "the run actually went somewhere";
}

TEST_F(VehicleFixture, ACopyDrivesOnItsOwn) {
    Settle();
    GameObject* copy = Instantiate(carObject);
    // The copy starts in the same place as the original, so it is moved 10 m to the side before
    // any step, or the two bodies would overlap.
    copy->transform()->SetPosition(carObject->transform()->position() + Vector3(10, 0, 0));
    auto* copied = copy->GetComponent<VehicleController>();
    ASSERT_NE(copied, nullptr);
    // If the copy still pointed at the original's wheel visuals, its controller would move the
    // wheels of the other car.
    EXPECT_EQ(copied->wheels[0].visual->gameObject()->transform()->parent(), copy->transform())
        << "its wheel visuals are its own";
    // Input is shared by both cars, so the copy's driver is taken away. The original then drives
    // off while the copy stands still, which shows that their state is separate.
    copied->canControl = false;
    Settle();
    Drive(1);
    engine.Simulate(2);
    EXPECT_GT(car->speed(), 10.0f);
    EXPECT_LT(copied->speed(), 0.1f);
    EXPECT_EQ(copied->groundedWheels(), 4);
}

// ---------------------------------------------------------------------------------------------
// Chase camera

TEST_F(VehicleFixture, ChaseCameraTrailsBehindAndAbove) {
    GameObject* cameraObject = GameObject::Create("Camera");
    auto* chase = cameraObject->AddComponent<ChaseCamera>();
    chase->target = carObject->transform();
    Settle();
    Drive(1, 0, 0.3f);
    engine.Simulate(6);
    Drive(0.5f, 0, 0.3f);
    engine.Simulate(3);
    const Transform* cam = cameraObject->transform();
    const Transform* target = carObject->transform();
    const Vector3 offset = cam->position() - target->position();
    // The forward direction is flattened and normalised so that a nose pitched up or down does not
    // change the distance measured behind the car.
    Vector3 flatForward = target->forward();
    flatForward.y = 0;
    flatForward.Normalize();
    EXPECT_LT(Vector3::Dot(offset, flatForward), -chase->distance * 0.6f) << "behind the car";
    EXPECT_NEAR(offset.y, chase->height, 0.5f);
    const Vector3 toLook =
        (target->position() + Vector3::up() * chase->lookHeight - cam->position()).normalized();
    // A dot product of 0.9999 between unit vectors allows an error of about 0.8 degrees.
    EXPECT_GT(Vector3::Dot(cam->forward(), toLook), 0.9999f) << "looks at the car";
    // Easing: a sudden jump of the car is not followed in one frame, a Snap is.
    const Vector3 before = cam->position();
    // The body is stopped first so that its own speed adds nothing to the 50 m jump. With easing,
    // the camera must cover less than half of that in the next frame.
    body().SetVelocity(Vector3::zero());
    carObject->transform()->SetPosition(target->position() + Vector3(50, 0, 0));
    engine.Frame();
    EXPECT_LT(Vector3::Distance(cam->position(), before), 25.0f);
    chase->Snap();
    // A snap puts the camera the full distance behind and the full height above, so the straight
    // line is the hypotenuse: a distance of 6 and a height of 2.5 would give 6.5.
    EXPECT_NEAR(Vector3::Distance(cam->position(), target->position()),
                std::sqrt(chase->distance * chase->distance + chase->height * chase->height), 0.5f);
}

}  // namespace
