/*
 * Exercises the object model that a game stands on: copying templates, events, transform
 * hierarchies, scene loading, text assets and seeded random numbers. The tests each set up an
 * Engine first, because calls such as GameObject::Create and SceneManager::LoadScene take no
 * engine and work on the living one. Scene loads take effect at the end of a frame, so those tests
 * run a frame before they look at the result. The transform tests read poses straight after a
 * change, with no frame between.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"

using namespace torvan;

namespace {

// Has one field of each kind that a copy must treat differently: a reference into the tree, one
// out of it, a plain value, and an event whose listener is the component itself.
class Gun : public Component {
public:
    Ref<Transform> fireSpot;     // inside the copied tree: follows the copy
    Ref<GameObject> target;      // outside it: stays
    int ammo = 5;
    Event<> onFire;
    // Counted on each gun, so the test can tell whose listener an event reached.
    int fired = 0;
    void Fire() { ++fired; }
};

TEST(InstantiateTest, CopiesTheTreeAndRemapsInnerReferences) {
    Engine engine;
    GameObject* world = GameObject::Create("World");
    GameObject* tmpl = engine.activeScene().CreatePrefab("Rifle");
    // An ordinary object that becomes part of the template just by being parented to it; the copy
    // must bring it along.
    GameObject* muzzle = engine.activeScene().CreateGameObject("Muzzle");
    muzzle->transform()->SetParent(tmpl->transform());
    muzzle->transform()->SetLocalPosition(Vector3(0, 0, 1));
    auto* gun = tmpl->AddComponent<Gun>();
    gun->fireSpot = muzzle->transform();
    gun->target = world;
    gun->ammo = 7;
    gun->onFire.AddListener(gun, &Gun::Fire);
    EXPECT_FALSE(gun->awoken()) << "templates do not wake";

    GameObject* copy = Instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Rifle(Clone)");
    EXPECT_FALSE(copy->isPrefab());
    EXPECT_TRUE(copy->activeInHierarchy());
    ASSERT_EQ(copy->transform()->childCount(), 1);
    Transform* copiedMuzzle = copy->transform()->GetChild(0);
    EXPECT_EQ(copiedMuzzle->gameObject()->name, "Muzzle");
    auto* copiedGun = copy->GetComponent<Gun>();
    ASSERT_NE(copiedGun, nullptr);
    EXPECT_TRUE(copiedGun->awoken());
    EXPECT_EQ(copiedGun->ammo, 7);
    // The copy's reference has to lead to its own muzzle. Left pointing at the template's, it
    // would use a spot that is not in play.
    EXPECT_EQ(copiedGun->fireSpot.Get(), copiedMuzzle);
    // World lies outside the copied tree, so there is no copied counterpart and the reference
    // stays as it was.
    EXPECT_EQ(copiedGun->target.Get(), world);
    EXPECT_EQ(gun->fireSpot.Get(), muzzle->transform()) << "the template keeps its own references";

    // The listener was added with the template's gun as its target, so the target has to be
    // remapped just as the references are.
    copiedGun->onFire.Invoke();
    EXPECT_EQ(copiedGun->fired, 1) << "a wired listener follows the copy";
    EXPECT_EQ(gun->fired, 0);
}

TEST(InstantiateTest, ParentAndPlacement) {
    Engine engine;
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition(Vector3(10, 0, 0));
    GameObject* tmpl = engine.activeScene().CreatePrefab("Can");
    tmpl->transform()->SetLocalPosition(Vector3(1, 2, 3));
    GameObject* underHolder = Instantiate(tmpl, holder->transform());
    EXPECT_EQ(underHolder->transform()->parent(), holder->transform());
    // The template's position is kept as a local one under the new parent: (10, 0, 0) + (1, 2, 3)
    // = (11, 2, 3).
    EXPECT_EQ(underHolder->transform()->position(), Vector3(11, 2, 3));
    // Here the given position replaces the template's own (1, 2, 3) and is not added to it.
    GameObject* placed = Instantiate(tmpl, Vector3(5, 5, 5), Quaternion::identity());
    EXPECT_EQ(placed->transform()->position(), Vector3(5, 5, 5));
    EXPECT_EQ(placed->transform()->parent(), nullptr);
}

TEST(EventTest, ListenersAndDestroyedTargets) {
    Engine engine;
    Event<int> changed;
    int sum = 0;
    // This listener has no target object, so nothing but removal ends it. It goes on counting
    // after the gun is gone: 3, then 3 + 4 = 7.
    changed.AddListener([&](int v) { sum += v; });
    auto* gunObj = GameObject::Create("Gun");
    struct Counter : Component {
        int total = 0;
        void Add(int v) { total += v; }
    };
    auto* counter = gunObj->AddComponent<Counter>();
    changed.AddListener(counter, &Counter::Add);
    EXPECT_EQ(changed.GetListenerCount(), 2);
    changed.Invoke(3);
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(counter->total, 3);
    Destroy(gunObj);
    // Runs the destruction to its end; counter points at freed memory from here on and is not read
    // again.
    engine.Frame();
    changed.Invoke(4);  // the destroyed listener is skipped, not called through a dangling pointer
    EXPECT_EQ(sum, 7);
    changed.RemoveAllListeners();
    EXPECT_EQ(changed.GetListenerCount(), 0);
}

TEST(TransformTest, HierarchyAndWorldPose) {
    Engine engine;
    GameObject* car = GameObject::Create("Car");
    GameObject* door = GameObject::Create("Door");
    door->transform()->SetParent(car->transform());
    // Under a car at (0, 0, 10) turned by 90 degrees, this offset becomes (0, 0, -1) in the world,
    // which puts the door at (0, 0, 9).
    door->transform()->SetLocalPosition(Vector3(1, 0, 0));
    car->transform()->SetPosition(Vector3(0, 0, 10));
    car->transform()->SetEulerAngles(Vector3(0, 90, 0));
    // Turning the car right by 90 degrees swings its right-hand door to -z.
    EXPECT_NEAR(Vector3::Distance(door->transform()->position(), Vector3(0, 0, 9)), 0, 1e-5f);
    EXPECT_NEAR(car->transform()->eulerAngles().y, 90, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(car->transform()->forward(), Vector3::right()), 0, 1e-5f);
    EXPECT_EQ(car->transform()->GetChild(0), door->transform());
    // An index past the last child gives null.
    EXPECT_EQ(car->transform()->GetChild(1), nullptr);
    EXPECT_EQ(car->transform()->Find("Door"), door->transform());

    door->transform()->SetParent(nullptr);  // keeps its world pose
    EXPECT_NEAR(Vector3::Distance(door->transform()->position(), Vector3(0, 0, 9)), 0, 1e-5f);
    EXPECT_EQ(car->transform()->childCount(), 0);

    // As a root the door had local position (0, 0, 9). With false that value is kept as it is and
    // now counts from the car, so the door's place in the world jumps.
    door->transform()->SetParent(car->transform(), false);  // keeps its local pose
    EXPECT_NEAR(Vector3::Distance(door->transform()->localPosition(), Vector3(0, 0, 9)), 0, 1e-5f);

    LogCapture log;
    // The door is already under the car, so this would close a loop and a walk up the parents
    // would never end. The call is refused with a log message and the car stays a root.
    car->transform()->SetParent(door->transform());
    EXPECT_TRUE(log.Contains("own child"));
    EXPECT_EQ(car->transform()->parent(), nullptr);
}

TEST(TransformTest, InverseTransformsUndoTransforms) {
    Engine engine;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    b->transform()->SetParent(a->transform());
    // The parent is moved, turned on three axes and doubled in size, so undoing b's transform has
    // to undo both levels, in the opposite order.
    a->transform()->SetPositionAndRotation(Vector3(3, -2, 7), Quaternion::Euler(20, 130, -15));
    a->transform()->SetLocalScale(Vector3(2, 2, 2));
    b->transform()->SetLocalPosition(Vector3(0.5f, 1, -1));
    b->transform()->SetLocalEulerAngles(Vector3(0, 45, 0));
    const Vector3 p(4, 5, 6);
    EXPECT_NEAR(Vector3::Distance(b->transform()->InverseTransformPoint(b->transform()->TransformPoint(p)), p), 0, 1e-4f);
    const Vector3 d = Vector3(1, 2, 3).normalized();
    EXPECT_NEAR(Vector3::Distance(b->transform()->InverseTransformDirection(b->transform()->TransformDirection(d)), d), 0, 1e-5f);
    // A world position set on a child has to be taken back through the parent's turn and scale to
    // become a local one; reading it back shows whether that was done.
    b->transform()->SetPosition(Vector3(1, 1, 1));
    EXPECT_NEAR(Vector3::Distance(b->transform()->position(), Vector3(1, 1, 1)), 0, 1e-4f);
}

// The world pose worked out from the local ones alone, level by level, to check the kept poses
// against.
struct Composed {
    Matrix4x4 matrix;
    Quaternion rotation;
    Vector3 scale;
};
Composed ComposeWorld(const Transform* t) {
    Composed c{Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale()), t->localRotation(),
               t->localScale()};
    // Walks from the object up to the root. Each parent is multiplied on the left, because it
    // applies after what lies below it; with the factors swapped, a turned parent would give a
    // wrong place. Scales are multiplied per axis, with no regard to rotation, which is the
    // meaning the test expects of lossyScale.
    for (const Transform* p = t->parent(); p; p = p->parent()) {
        c.matrix = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * c.matrix;
        c.rotation = p->localRotation() * c.rotation;
        c.scale = Vector3::Scale(p->localScale(), c.scale);
    }
    return c;
}

TEST(TransformTest, KeptWorldPoseFollowsEveryChangeAboveIt) {
    Engine engine;
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid");
    GameObject* leaf = GameObject::Create("Leaf");
    GameObject* other = GameObject::Create("Other");
    mid->transform()->SetParent(root->transform(), false);
    leaf->transform()->SetParent(mid->transform(), false);
    mid->transform()->SetLocalPosition(Vector3(0, 1, 2));
    leaf->transform()->SetLocalPositionAndRotation(Vector3(1, 0, 0), Quaternion::Euler(0, 30, 0));
    other->transform()->SetPosition(Vector3(-5, 0, 0));
    // The steps capture these pointers by reference, so a step that assigns m or l redirects the
    // later steps and the checks to the new object.
    Transform* r = root->transform();
    Transform* m = mid->transform();
    Transform* l = leaf->transform();
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other and their order matters. The leaf has to be back under the
    // middle before the middle is copied, for instance, or the copy would have no child to fetch.
    const Step steps[] = {
        {"root moves", [&] { r->SetPosition(Vector3(10, 0, 0)); }},
        {"root turns", [&] { r->Rotate(Vector3(0, 90, 0)); }},
        {"middle scales", [&] { m->SetLocalScale(Vector3(2, 1, 3)); }},
        {"root shifted back towards the origin", [&] { r->SetPosition(r->position() - Vector3(1000, 0, 0)); }},
        {"middle moves under another root", [&] { m->SetParent(other->transform(), false); }},
        {"the new root moves", [&] { other->transform()->Translate(Vector3(0, 0, 4), Space::World); }},
        {"the old root moves, no longer above", [&] { r->SetPosition(Vector3(7, 7, 7)); }},
        {"leaf leaves keeping its world pose", [&] { l->SetParent(nullptr, true); }},
        {"leaf goes back keeping its world pose", [&] { l->SetParent(m, true); }},
        {"middle is copied under the old root",
         [&] {
             // Instantiate copies mid, the original, while m and l move on to the copy. From here
             // the checks follow the copied pair under the old root.
             m = Instantiate(mid, r)->transform();
             l = m->GetChild(0);
         }},
        {"the copy's root turns", [&] { r->SetRotation(Quaternion::Euler(10, 20, 30)); }},
    };
    for (const Step& s : steps) {
        // Read before the change, so a pose kept from before it would show.
        (void)l->position();
        (void)m->rotation();
        s.change();
        // The list is made after the change, so following the copying step it holds the new
        // objects.
        for (const Transform* t : {m, l}) {
            SCOPED_TRACE(std::string(s.what) + ": " + t->gameObject()->name);
            const Composed want = ComposeWorld(t);
            // Sending the zero point through the matrix leaves its translation, which is the world
            // position. One step shifts the root by 1000, and floats are coarser out there, hence
            // the wider tolerance.
            EXPECT_NEAR(Vector3::Distance(t->position(), want.matrix.MultiplyPoint3x4(Vector3::zero())), 0, 1e-3f);
            EXPECT_NEAR(Vector3::Distance(t->TransformPoint(Vector3(1, 2, 3)), want.matrix.MultiplyPoint3x4(Vector3(1, 2, 3))),
                        0, 1e-3f);
            EXPECT_LT(Quaternion::Angle(t->rotation(), want.rotation), 0.01f);
            EXPECT_NEAR(Vector3::Distance(t->lossyScale(), want.scale), 0, 1e-4f);
            // The matrix is held against position, rotation and lossyScale here, not against the
            // composed one, and the two can differ. With a leaf turned 30 degrees under a middle
            // scaled (2, 1, 3), the levels take (0, 0, 1) to an offset of about (1, 0, 2.6), while
            // the three parts give (1.5, 0, 2.6).
            EXPECT_NEAR(Vector3::Distance(t->worldMatrix().MultiplyPoint3x4(Vector3(0, 0, 1)),
                                          t->position() + t->rotation() * Vector3::Scale(t->lossyScale(), Vector3(0, 0, 1))),
                        0, 1e-3f);
        }
    }
}

int g_sceneBuilt = 0;

void RegisterScenes(Engine& engine) {
    for (int i = 0; i < 3; ++i) {
        const std::string name = i == 0 ? "Startup" : i == 1 ? "Menu" : "Trip";
        // The builder runs long after the loop has ended, so it takes its own copy of the name.
        // The root object is called after the scene, which lets a test find out which scene is in
        // play.
        engine.AddSceneToBuild(i, name, [name](Scene& s) {
            ++g_sceneBuilt;
            s.CreateGameObject(name + "Root");
        });
    }
}

TEST(SceneManagerTest, SingleLoadReplacesScenesAtTheEndOfTheFrame) {
    Engine engine;
    RegisterScenes(engine);
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    SceneManager::LoadScene(1);
    EXPECT_EQ(GameObject::Find("MenuRoot"), nullptr) << "loads happen at the end of the frame";
    engine.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    GameObject* keeper = GameObject::Create("Ads");
    DontDestroyOnLoad(keeper);
    // A Ref turns false when its object is destroyed. A plain pointer would be left dangling by
    // the load and could not be tested afterwards.
    Ref<GameObject> menuRoot = GameObject::Find("MenuRoot");
    ASSERT_TRUE(menuRoot);
    SceneManager::LoadScene("Trip");
    engine.Frame();
    EXPECT_FALSE(menuRoot) << "the old scene's objects are gone";
    EXPECT_NE(GameObject::Find("TripRoot"), nullptr);
    EXPECT_EQ(GameObject::Find("Ads"), keeper) << "don't-destroy-on-load objects survive";

    LogCapture log;
    // The registered indices are 0 to 2. The complaint is logged within the call, with no frame
    // needed.
    SceneManager::LoadScene(7);
    EXPECT_TRUE(log.Contains("has not been added to the build settings"));
}

TEST(SceneManagerTest, AsyncLoadReportsProgressAndWaitsForActivation) {
    Engine engine;
    RegisterScenes(engine);
    auto op = SceneManager::LoadSceneAsync("Trip");
    // Set before the first frame, so the load can never finish unheld.
    op->allowSceneActivation = false;
    engine.RunFrames(10);
    EXPECT_FALSE(op->isDone());
    // While activation is held back, progress stops at 0.9 however many frames pass; the last
    // tenth belongs to the switch itself.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(GameObject::Find("TripRoot"), nullptr);
    op->allowSceneActivation = true;
    engine.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(GameObject::Find("TripRoot"), nullptr);
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X characters in place. The resulting
        // name is copied into dir before the array goes away.
        char tmpl[] = "/tmp/torvan-assets-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/Tutorials");
        // The stream is a temporary, so the file is written and closed by the end of the statement
        // and is complete when the test reads it.
        std::ofstream(dir + "/Tutorials/Drop.json") << R"({"steps": []})";
        std::ofstream(dir + "/Broken.json") << "{ not json";
        std::ofstream(dir + "/Note.txt") << "plain text";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(ResourcesTest, TextAndJsonByName) {
    // Names are looked up below this directory and given without an extension: "Tutorials/Drop"
    // finds the .json file and "Note" the .txt one.
    Engine engine(Engine::Options{.assetDir = dir});
    auto drop = Resources::LoadText("Tutorials/Drop");
    ASSERT_TRUE(drop) << drop.error();
    EXPECT_EQ(drop.value(), R"({"steps": []})");
    EXPECT_EQ(Resources::LoadText("Note").value(), "plain text");
    // Failures come back as a result that is false and holds a message. A name that climbs out of
    // the asset directory or starts at the root must be told apart from one that is merely
    // missing.
    struct Case {
        const char* name;
        const char* error;
    } failures[] = {{"Missing", "was not found"}, {"Broken", "is not valid JSON"}, {"../etc/passwd", "is not allowed"},
                    {"/etc/passwd", "is not allowed"}};
    for (const auto& f : failures) {
        auto r = Resources::LoadJson(f.name);
        EXPECT_FALSE(r) << f.name;
        EXPECT_NE(r.error().find(f.error), std::string::npos) << f.name << ": " << r.error();
    }
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    auto draw = [](uint64_t seed) {
        // A new engine per draw, since the sequence starts from the seed given to the engine.
        Engine engine(Engine::Options{.seed = seed});
        std::vector<float> v;
        for (int i = 0; i < 100; ++i) v.push_back(Random::Range(-2.0f, 3.0f));
        // The whole-number range leaves out its upper end, so this gives 0 to 3, while the float
        // range above may reach its upper bound. Such small integers are exact as floats, so the
        // sequences can share a list and be compared for equality.
        for (int i = 0; i < 100; ++i) v.push_back(static_cast<float>(Random::Range(0, 4)));
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    auto v = draw(7);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(v[i] >= -2.0f && v[i] <= 3.0f);
    for (int i = 100; i < 200; ++i) EXPECT_TRUE(v[i] >= 0 && v[i] <= 3);
    Engine engine;
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its start";
}

}  // namespace

// A scene in steps loads one step a frame into a scene kept out of play: nothing of it is found
// or awoken and the old scene runs on; the last step runs at the switch, after the old scene is
// gone; then everything wakes together. A plain load meanwhile drops the half-built scene.
TEST(SceneManagerTest, AsyncLoadBuildsAStepAFrameAndSwitchesAtTheEnd) {
    struct Probe : Component {
        // Set after AddComponent has returned, so this relies on Awake coming later, once the
        // scene's building is done. An Awake run inside AddComponent would find it null.
        std::vector<std::string>* events = nullptr;
        void Awake() override { events->push_back("awake " + gameObject()->name); }
        void OnDestroy() override { events->push_back("destroy " + gameObject()->name); }
    };
    // Declared before the engine and so destroyed after it: objects torn down along with the
    // engine may still write their OnDestroy text here.
    std::vector<std::string> events;
    Engine engine;
    auto piece = [&events](std::string name) {
        return [&events, name](Scene& s) {
            events.push_back("build " + name);
            s.CreateGameObject(name)->AddComponent<Probe>()->events = &events;
        };
    };
    engine.AddSceneToBuild(0, "Old", piece("OldRoot"));
    // A list of builders in place of one makes a scene in steps, one builder to a step.
    engine.AddSceneToBuild(1, "New", std::vector<Engine::SceneBuilder>{piece("A"), piece("B"), piece("C")});
    engine.LoadScene(0);
    engine.Frame();
    // Drops what the first load recorded, so the lists below hold the second load alone.
    events.clear();

    auto op = SceneManager::LoadSceneAsync(1);
    // Of three steps, two run ahead of the switch and share the 0.9 between them: 0.45 after A,
    // 0.9 after B. C is left for the frame of the switch.
    const struct {
        float progress;
        std::vector<std::string> events;
    } frames[] = {{0.45f, {"build A"}}, {0.9f, {"build B"}}};
    for (const auto& f : frames) {
        engine.Frame();
        EXPECT_FLOAT_EQ(op->progress(), f.progress);
        EXPECT_EQ(events, f.events);
        events.clear();
        EXPECT_EQ(engine.activeScene().name(), "Old");
        EXPECT_NE(GameObject::Find("OldRoot"), nullptr);
        EXPECT_EQ(GameObject::Find("A"), nullptr) << "a scene being built is out of play";
    }
    EXPECT_FALSE(op->isDone());
    engine.Frame();
    EXPECT_TRUE(op->isDone());
    // The old object goes before C is built, and A waits for C although it was built two frames
    // earlier, so no Awake can meet a half-built scene.
    EXPECT_EQ(events, (std::vector<std::string>{"destroy OldRoot", "build C", "awake A", "awake B", "awake C"}));
    EXPECT_EQ(engine.activeScene().name(), "New");
    EXPECT_EQ(engine.loadedScenes().size(), 2u) << "the new scene and the don't-destroy-on-load one";

    // Half-way through another load, a plain load wins and the half-built scene goes unseen.
    engine.LoadScene(0);
    engine.Frame();
    events.clear();
    auto dropped = SceneManager::LoadSceneAsync(1);
    // One frame builds A and no more, so there is something to throw away when the plain load
    // comes.
    engine.Frame();
    SceneManager::LoadScene(0);
    // More frames than the dropped load would have needed to finish, so it would show if it were
    // still running.
    engine.RunFrames(4);
    EXPECT_FALSE(dropped->isDone());
    EXPECT_EQ(engine.activeScene().name(), "Old");
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    // With a start position of 0, rfind matches at the beginning or not at all, so this asks
    // whether the text starts with "awake A".
    for (const std::string& e : events) EXPECT_EQ(e.rfind("awake A", 0), std::string::npos) << e;
    std::size_t named = 0;
    // Find does not see objects of a scene being built, as shown above, so its null proves little
    // here. The engine's whole object list is searched instead.
    for (auto& o : engine.objects()) named += o->name == "A" ? 1 : 0;
    EXPECT_EQ(named, 0u) << "the half-built scene's objects are gone, not left asleep";
}
