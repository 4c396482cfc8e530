/*
 * Runs an engine frame by frame and checks which component callbacks arrive and in what order. A
 * recording component appends its callbacks to one list shared by the whole program, which the
 * fixture empties before each test. The tests build objects, advance time, then compare the list,
 * often cut down to one object, with a literal sequence, so a missing, extra or reordered call
 * fails alike. Other tests read handles, clock values or lookups instead. Objects are made through
 * static calls, not through an engine variable, and an engine is alive whenever that happens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

using namespace torvan;

namespace {

// One list for all recorders, because the order of calls between objects matters too; a list per
// component would lose it.
std::vector<std::string> g_calls;

// Writes every callback it receives as "<object>.<callback>".
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        // Runs after the note, so this Update is already recorded when the hook makes new objects.
        // Most recorders leave the hook unset, and calling an empty std::function would throw.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // The flag goes into the recorded name, so losing focus and gaining it can be told apart in
    // the list.
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "Blur"); }
    std::function<void()> onUpdate;

private:
    // The name is read at each call, so a copy that is renamed after it was made is recorded under
    // its new name from then on.
    void Note(const char* what) { g_calls.push_back(name() + "." + what); }
};

// Keeps one object's calls in order and strips the prefix: for "A", the entry "A.Update" comes
// back as "Update".
std::vector<std::string> CallsOf(const std::string& object) {
    std::vector<std::string> out;
    // The dot is part of the match, so "A" does not pick up an object called "AB". Searching
    // backwards from position 0 tests just the start of the string.
    for (auto& c : g_calls)
        if (c.rfind(object + ".", 0) == 0) out.push_back(c.substr(object.size() + 1));
    return out;
}

class LifecycleTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture, and so a new engine, for each test, but the list is global
    // and would carry calls over.
    void SetUp() override { g_calls.clear(); }
    Engine engine;
};

TEST_F(LifecycleTest, FrameOrderFromCreationToDestruction) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    // Both calls come from inside AddComponent, before any frame has run; Start waits for the
    // first frame.
    EXPECT_EQ(CallsOf("A"), (std::vector<std::string>{"Awake", "OnEnable"}));
    engine.Frame();  // one 0.02 s frame: exactly one fixed step
    EXPECT_EQ(CallsOf("A"), (std::vector<std::string>{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
    g_calls.clear();
    Destroy(go);
    EXPECT_TRUE(CallsOf("A").empty()) << "destruction waits for the end of the frame";
    engine.Frame();
    // The doomed object still gets one full round of callbacks, and the teardown pair follows
    // LateUpdate. Start is absent because it ran in the first frame.
    EXPECT_EQ(CallsOf("A"), (std::vector<std::string>{"FixedUpdate", "Update", "LateUpdate", "OnDisable", "OnDestroy"}));
}

TEST_F(LifecycleTest, ObjectMadeDuringUpdateStartsNextFrame) {
    GameObject* spawner = GameObject::Create("Spawner");
    auto* rec = spawner->AddComponent<Recorder>();
    bool spawned = false;
    // Captures locals by reference, which holds because both frames run inside this test. The
    // guard stops the second frame's Update from making another child, whose calls would be mixed
    // in under the same name.
    rec->onUpdate = [&] {
        if (spawned) return;
        spawned = true;
        GameObject::Create("Child")->AddComponent<Recorder>();
    };
    engine.Frame();
    // The child was made in the middle of the Update phase, yet it gets neither Start nor the
    // LateUpdate of that same frame.
    EXPECT_EQ(CallsOf("Child"), (std::vector<std::string>{"Awake", "OnEnable"}));
    engine.Frame();
    EXPECT_EQ(CallsOf("Child"), (std::vector<std::string>{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    // Expected steps are seconds times scale divided by the 0.02 s step: 1.0 * 0.5 / 0.02 = 25 and
    // 0.5 * 2.0 / 0.02 = 50. At scale 0 no step runs, while unscaled time still advances.
    struct Case {
        double timeScale;
        double seconds;
        int64_t fixedSteps;
    } cases[] = {{1.0, 1.0, 50}, {0.5, 1.0, 25}, {0.0, 1.0, 0}, {2.0, 0.5, 50}};
    for (const auto& c : cases) {
        Engine e;
        e.time().timeScale = c.timeScale;
        e.Simulate(c.seconds);
        EXPECT_EQ(e.time().fixedStepCount, c.fixedSteps) << "time scale " << c.timeScale;
        EXPECT_NEAR(e.time().time, c.seconds * c.timeScale, 1e-6);
        EXPECT_NEAR(e.time().unscaledTime, c.seconds, 1e-6);
    }
}

TEST_F(LifecycleTest, DeltaTimeIsTheFixedStepInsideFixedUpdate) {
    struct Probe : Component {
        // A value no frame can produce, so a callback that never ran fails the comparisons below.
        float inFixed = -1, inUpdate = -1;
        void FixedUpdate() override { inFixed = Time::deltaTime(); }
        void Update() override { inUpdate = Time::deltaTime(); }
    };
    // A frame length different from the 0.02 s step is needed here; with equal lengths the two
    // readings could not be told apart.
    Engine e(Engine::Options{.frameDelta = 0.05});
    auto* p = GameObject::Create("P")->AddComponent<Probe>();
    e.Frame();
    e.Frame();
    EXPECT_FLOAT_EQ(p->inFixed, 0.02f);
    EXPECT_FLOAT_EQ(p->inUpdate, 0.05f);
}

TEST_F(LifecycleTest, DeactivationReachesChildrenAndReactivationCallsOnEnable) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C");
    child->transform()->SetParent(parent->transform());
    parent->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    engine.Frame();
    g_calls.clear();
    parent->SetActive(false);
    // The child's own flag stays true while its effective state follows the parent, which is why
    // reactivating the parent is enough to bring it back.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(CallsOf("C"), (std::vector<std::string>{"OnDisable"}));
    engine.Frame();
    EXPECT_EQ(CallsOf("C"), (std::vector<std::string>{"OnDisable"})) << "no updates while inactive";
    parent->SetActive(true);
    engine.Frame();
    EXPECT_EQ(CallsOf("C"), (std::vector<std::string>{"OnDisable", "OnEnable", "FixedUpdate", "Update", "LateUpdate"}))
        << "Start does not run twice";
}

TEST_F(LifecycleTest, InactiveObjectsAtLoadWakeWhenFirstActivated) {
    GameObject* hidden = nullptr;
    // The builder runs while the scene is held back, so the order inside it is free: Hidden can
    // get its component first and be switched off afterwards without ever waking.
    engine.CreateScene("Level", [&](Scene& s) {
        GameObject* shown = s.CreateGameObject("Shown");
        shown->AddComponent<Recorder>();
        hidden = s.CreateGameObject("Hidden");
        hidden->AddComponent<Recorder>();
        hidden->SetActive(false);
        EXPECT_TRUE(g_calls.empty()) << "nothing wakes while the scene is being built";
    });
    EXPECT_EQ(CallsOf("Shown"), (std::vector<std::string>{"Awake", "OnEnable"}));
    EXPECT_TRUE(CallsOf("Hidden").empty());
    engine.Frame();
    hidden->SetActive(true);
    // Activation alone triggers both calls, with no frame in between.
    EXPECT_EQ(CallsOf("Hidden"), (std::vector<std::string>{"Awake", "OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesButKeepsItsObject) {
    GameObject* go = GameObject::Create("A");
    auto* rec = go->AddComponent<Recorder>();
    engine.Frame();
    g_calls.clear();
    rec->SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(CallsOf("A"), (std::vector<std::string>{"OnDisable"}));
    rec->SetEnabled(true);
    engine.Frame();
    // Enabling again brings OnEnable and the per-frame calls, but neither Awake nor Start a second
    // time.
    EXPECT_EQ(CallsOf("A"), (std::vector<std::string>{"OnDisable", "OnEnable", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(LifecycleTest, RefReadsNullOnceItsTargetIsDestroyed) {
    GameObject* go = GameObject::Create("A");
    auto* rec = go->AddComponent<Recorder>();
    Ref<GameObject> objectRef = go;
    Ref<Recorder> componentRef = rec;
    Destroy(go);
    EXPECT_EQ(objectRef.Get(), go) << "still there until the end of the frame";
    engine.Frame();
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(componentRef.Get(), nullptr);
    // A new object reusing the freed slot is not reachable through the old handle.
    GameObject* other = GameObject::Create("B");
    EXPECT_NE(objectRef.Get(), other);
    EXPECT_EQ(objectRef.Get(), nullptr);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("A");
    auto* rec = go->AddComponent<Recorder>();
    engine.Frame();
    g_calls.clear();
    Destroy(rec);
    engine.Frame();
    EXPECT_EQ(CallsOf("A"), (std::vector<std::string>{"FixedUpdate", "Update", "LateUpdate", "OnDisable", "OnDestroy"}));
    // The component is gone from lookups once the frame has ended, while its object stays active.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(go->activeInHierarchy());
}

TEST_F(LifecycleTest, DelayedDestroyHappensAfterItsGameTime) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref = go;
    Destroy(go, 0.5f);
    // Stops at 0.48 s, one 0.02 s frame short of the delay; the next call reaches 0.52 s, one
    // frame past it. The margin keeps rounding from deciding the result.
    engine.Simulate(0.48);
    EXPECT_TRUE(ref);
    engine.Simulate(0.04);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FocusReachesActiveComponents) {
    GameObject::Create("A")->AddComponent<Recorder>();
    GameObject* off = GameObject::Create("Off");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    g_calls.clear();
    // The engine counts as focused from the start, otherwise this first call would be no change
    // and "Blur" would be missing.
    engine.SetFocus(false);
    engine.SetFocus(false);  // no change, no second call
    engine.SetFocus(true);
    EXPECT_EQ(CallsOf("A"), (std::vector<std::string>{"Blur", "Focus"}));
    EXPECT_TRUE(CallsOf("Off").empty());
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveAndTemplates) {
    GameObject* tmpl = engine.activeScene().CreatePrefab("Template");
    tmpl->AddComponent<Recorder>();
    GameObject* off = GameObject::Create("Off");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    // Two recorders exist by now, one on a template and one on an inactive object, and neither
    // counts.
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    GameObject* on = GameObject::Create("On");
    auto* rec = on->AddComponent<Recorder>();
    EXPECT_EQ(FindObjectOfType<Recorder>(), rec);
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_TRUE(CallsOf("Template").empty()) << "templates never wake";
}

// A type's per-frame callbacks reach it however it came by them, in the order of objects and
// then of their components, also for components added later to an older object and for copies.
TEST_F(LifecycleTest, PerFrameCallbacksFollowObjectThenComponentOrder) {
    struct LateOnly : Component {
        void LateUpdate() override { g_calls.push_back(name() + ".late-only"); }
    };
    // Members of a class are private by default, so this override can't be called by its own
    // type's name, yet a virtual call through the base still reaches it.
    class PrivateUpdate : public Component {
        void Update() override { g_calls.push_back(name() + ".private-update"); }
    };
    struct Inherited : Recorder {};  // every callback comes from its base
    struct Quiet : Component {
        void Start() override { g_calls.push_back(name() + ".quiet-start"); }
    };
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->AddComponent<Quiet>();
    a->AddComponent<Recorder>();
    b->AddComponent<Inherited>();
    engine.Frame();
    // Added after B was made, but its calls must come ahead of B's, since the older object goes
    // first.
    a->AddComponent<LateOnly>();
    a->AddComponent<PrivateUpdate>();
    // Copied after all four components are on A, so C has the same set and comes after B.
    Instantiate(a)->name = "C";
    engine.Frame();  // the new ones start here
    g_calls.clear();
    engine.Frame();
    // Each phase finishes for all objects before the next begins. Quiet does not appear, because
    // its one callback ran before the list was cleared.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate",
                                                 "A.Update", "A.private-update", "B.Update", "C.Update",
                                                 "C.private-update", "A.LateUpdate", "A.late-only",
                                                 "B.LateUpdate", "C.LateUpdate", "C.late-only"}));
}

}  // namespace
