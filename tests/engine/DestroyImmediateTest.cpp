// Destroying an object at once from inside the engine's own walks: callbacks, contact dispatch,
// routines and teardown all hold pointers into what is being destroyed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace torvan;

namespace {

std::vector<std::string> g_log;

void Note(const Component& c, const char* what) {
    g_log.push_back(c.name() + "." + what + "@" + std::to_string(Time::frameCount()));
}

int CountOf(const std::string& entry) {
    int n = 0;
    for (const auto& e : g_log) n += e == entry;
    return n;
}

// Every object in the scene carries one, so a skipped or repeated callback shows in the log.
class Counter : public Component {
public:
    void FixedUpdate() override { Note(*this, "FixedUpdate"); }
    void Update() override { Note(*this, "Update"); }
    void LateUpdate() override { Note(*this, "LateUpdate"); }
    void OnDestroy() override { Note(*this, "OnDestroy"); }
};

enum class Moment { Update, FixedUpdate, TriggerEnter, Routine };
enum class Target { Self, Earlier, Later };

// Destroys `target` once, at its moment of frame `frame`, and checks what the call left behind
// before returning to the engine.
class Killer : public Component {
public:
    Moment moment = Moment::Update;
    GameObject* target = nullptr;
    int64_t frame = 2;
    bool fired = false;
    bool goneAtReturn = false;
    bool destroyedAtReturn = false;
    int afterwards = 0;  // written after the call: the component must still be there to take it

    void Start() override {
        if (moment == Moment::Routine) StartCoroutine(Later());
    }
    void FixedUpdate() override {
        if (moment == Moment::FixedUpdate) Fire();
    }
    void Update() override {
        if (moment == Moment::Update) Fire();
    }
    void OnTriggerEnter(Collider*) override {
        if (moment == Moment::TriggerEnter) Fire();
    }

private:
    Routine Later() {
        while (Time::frameCount() < frame) co_await NextFrame{};
        Fire();
    }
    void Fire() {
        if (fired || Time::frameCount() != frame) return;
        fired = true;
        const std::string name = target->name;
        Ref<GameObject> ref = target;
        DestroyImmediate(target);
        goneAtReturn = !ref;
        destroyedAtReturn = CountOf(name + ".OnDestroy@" + std::to_string(frame)) == 1;
        afterwards += 1;
    }
};

TEST(DestroyImmediateTest, FromInsideTheFrameTearsDownAtOnceAndSkipsNoSurvivor) {
    struct Case {
        Moment moment;
        Target target;
        const char* label;
    };
    const Case cases[] = {
        {Moment::Update, Target::Self, "Update/self"},
        {Moment::Update, Target::Earlier, "Update/earlier"},
        {Moment::Update, Target::Later, "Update/later"},
        {Moment::FixedUpdate, Target::Self, "FixedUpdate/self"},
        {Moment::FixedUpdate, Target::Earlier, "FixedUpdate/earlier"},
        {Moment::FixedUpdate, Target::Later, "FixedUpdate/later"},
        {Moment::TriggerEnter, Target::Self, "TriggerEnter/self"},
        {Moment::TriggerEnter, Target::Earlier, "TriggerEnter/the ball inside"},
        {Moment::TriggerEnter, Target::Later, "TriggerEnter/later"},
        {Moment::Routine, Target::Self, "Routine/self"},
        {Moment::Routine, Target::Earlier, "Routine/earlier"},
        {Moment::Routine, Target::Later, "Routine/later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        g_log.clear();
        Engine engine;
        // The ball sits inside the killer's trigger zone, so the pair enters on the first step.
        GameObject* earlier = GameObject::Create("Earlier");
        earlier->AddComponent<Counter>();
        earlier->AddComponent<SphereCollider>()->radius = 0.5f;
        earlier->AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* killerObject = GameObject::Create("Killer");
        killerObject->AddComponent<Counter>();
        auto* zone = killerObject->AddComponent<BoxCollider>();
        zone->size = Vector3(2, 2, 2);
        zone->isTrigger = true;
        auto* killer = killerObject->AddComponent<Killer>();
        GameObject* later = GameObject::Create("Later");
        later->AddComponent<Counter>();
        // A child of the target goes with it, and must not be walked either.
        GameObject* objects[] = {killerObject, earlier, later};
        GameObject* target = objects[static_cast<int>(c.target)];
        GameObject* child = GameObject::Create("Child");
        child->AddComponent<Counter>();
        child->transform()->SetParent(target->transform());

        killer->moment = c.moment;
        killer->target = target;
        killer->frame = c.moment == Moment::TriggerEnter ? 1 : 2;
        const std::string f = "@" + std::to_string(killer->frame);
        const std::string targetName = target->name;
        Ref<Killer> killerRef = killer;

        engine.RunFrames(static_cast<int>(killer->frame));
        if (Killer* k = killerRef.Get()) {
            EXPECT_TRUE(k->fired);
            EXPECT_TRUE(k->goneAtReturn) << "a reference reads null as soon as the call returns";
            EXPECT_TRUE(k->destroyedAtReturn) << "OnDestroy ran inside the call";
            EXPECT_EQ(k->afterwards, 1);
        }
        EXPECT_EQ(CountOf(targetName + ".OnDestroy" + f), 1);
        EXPECT_EQ(CountOf("Child.OnDestroy" + f), 1);
        // Everything that survived got each of its callbacks exactly once in that frame.
        for (const std::string n : {"Killer", "Earlier", "Later"}) {
            if (n == targetName) continue;
            for (const char* phase : {".FixedUpdate", ".Update", ".LateUpdate"})
                EXPECT_EQ(CountOf(n + phase + f), 1) << n << phase;
        }
        // The dying ones heard nothing after their OnDestroy.
        for (const std::string& n : {targetName, std::string("Child")}) {
            bool destroyed = false;
            for (const auto& e : g_log) {
                if (e.rfind(n + ".", 0) != 0) continue;
                EXPECT_FALSE(destroyed) << "after OnDestroy: " << e;
                destroyed = destroyed || e.find(".OnDestroy") != std::string::npos;
            }
        }
        engine.RunFrames(2);
        EXPECT_EQ(engine.objects().size(), 2u) << "the destroyed pair is freed once the frame is done with it";
        EXPECT_EQ(engine.scheduler().LiveCount(), 0u);
    }
}

// An OnDestroy that destroys something else while its own tree is being torn down.
class Chain : public Component {
public:
    GameObject* other = nullptr;
    void OnDestroy() override {
        Note(*this, "OnDestroy");
        if (other) DestroyImmediate(other);
        other = nullptr;  // touches this component after the nested destruction
    }
};

TEST(DestroyImmediateTest, OnDestroyMayDestroyMoreWhileItsTreeIsTornDown) {
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "Destroy" : "DestroyImmediate");
        g_log.clear();
        Engine engine;
        GameObject* parent = GameObject::Create("Parent");
        GameObject* first = GameObject::Create("First");
        GameObject* second = GameObject::Create("Second");
        first->transform()->SetParent(parent->transform());
        second->transform()->SetParent(parent->transform());
        GameObject* bystander = GameObject::Create("Bystander");
        bystander->AddComponent<Counter>();
        // Both children reach out: one to its sibling (being torn down), one outside the tree.
        first->AddComponent<Chain>()->other = second;
        second->AddComponent<Chain>()->other = bystander;
        engine.Frame();
        Ref<GameObject> ref = parent;
        if (deferred)
            Destroy(parent);
        else
            DestroyImmediate(parent);
        engine.Frame();
        EXPECT_FALSE(ref);
        const std::string f = "@" + std::to_string(deferred ? 2 : 1);
        for (const char* n : {"First", "Second", "Bystander"})
            EXPECT_EQ(CountOf(std::string(n) + ".OnDestroy" + f), 1) << n;
        EXPECT_TRUE(engine.objects().empty());
    }
}

}  // namespace
