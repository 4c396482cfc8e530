/*
 * Drives particle emitters through emission, flight, ageing, batching, world shifts and
 * re-enabling, and compares the results with values worked out by hand. An Engine is built first
 * in each test, because objects and the render list are then reached without passing it along.
 * Simulate advances one emitter by an exact time, while Frame advances the whole engine.
 * ParticleRenderList turns the live particles into quads only when Build is called, so a change to
 * an emitter shows in the batches after the next Build.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/WorldOrigin.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

using namespace torvan;

namespace {

// Speed variation is zeroed so that a test can expect startSpeed itself as the speed of each
// particle.
ParticleSystem* MakeEmitter(const Vector3& at = Vector3()) {
    GameObject* o = GameObject::Create("Emitter");
    o->transform()->SetPosition(at);
    auto* p = o->AddComponent<ParticleSystem>();
    p->speedVariation = 0;
    return p;
}

TEST(ParticleSystemTest, ABurstAndARateFillTheEmissionAndLifetimeEmptiesIt) {
    Engine engine;
    ParticleSystem* p = MakeEmitter();
    p->burstCount = 5;
    p->rateOverTime = 100;
    p->duration = 0.2f;
    p->startLifetime = 0.5f;
    p->Play();
    EXPECT_EQ(p->particleCount(), 5) << "the burst at once";
    for (int i = 0; i < 10; ++i) p->Simulate(0.02f);
    EXPECT_EQ(p->particleCount(), 5 + 20) << "100 a second for 0.2 s";
    EXPECT_FALSE(p->isEmitting());
    // The burst is now 0.2 + 0.29 = 0.49 s old, just short of its 0.5 s. The next 0.02 s ends it,
    // while particles from the rate were born later and stay.
    p->Simulate(0.29f);
    EXPECT_EQ(p->particleCount(), 25) << "the burst lives 0.5 s";
    p->Simulate(0.02f);
    EXPECT_EQ(p->particleCount(), 20);
    // The clock reaches 0.71 s, past the last birth at 0.2 s plus the 0.5 s lifetime.
    p->Simulate(0.2f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->IsAlive());

    p->maxParticles = 8;
    p->Play();
    // Uncapped this would be 5 from the burst and 10 from the rate.
    p->Simulate(0.1f);
    EXPECT_EQ(p->particleCount(), 8) << "capped";
}

TEST(ParticleSystemTest, ParticlesFlyInsideTheConeAndFallWithGravity) {
    Engine engine;
    ParticleSystem* p = MakeEmitter(Vector3(1, 2, 3));
    p->transform()->SetEulerAngles(Vector3(0, 90, 0));  // forward is +x
    p->coneAngle = 10;
    p->startSpeed = 4;
    p->startLifetime = 5;
    p->Emit(50);
    for (const auto& q : p->particles()) {
        EXPECT_EQ(q.position, Vector3(1, 2, 3));
        EXPECT_NEAR(q.velocity.magnitude(), 4, 1e-4f);
        // The half degree on top of the 10 degree cone leaves room for rounding.
        EXPECT_GE(Vector3::Dot(q.velocity.normalized(), Vector3::right()), std::cos(10.5f * 3.14159f / 180));
    }
    p->gravityModifier = 1;
    p->Simulate(0.5f);
    // Gravity adds about -4.9 m/s in 0.5 s. A particle can start upwards at no more than 4 *
    // sin(10°) = 0.7, so even that one ends near -4.2.
    for (const auto& q : p->particles()) EXPECT_LT(q.velocity.y, -4.0f) << "pulled down";
}

TEST(ParticleSystemTest, SizeAndColourFollowTheParticlesAge) {
    Engine engine;
    ParticleSystem* p = MakeEmitter();
    p->startLifetime = 1;
    p->startSize = 0.2f;
    p->endSize = 1.0f;
    p->startColor = Color(1, 1, 1, 0.5f);
    p->colorOverLifetime.SetKeys({{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}}, {{1, 0}, {0, 1}});
    p->Emit(1);
    p->Simulate(0.25f);
    const auto& q = p->particles().front();
    // A quarter of the way from 0.2 to 1.0 is 0.2 + 0.25 * 0.8 = 0.4.
    EXPECT_NEAR(p->SizeAt(q), 0.4f, 1e-5f);
    const Color c = p->ColorAt(q);
    EXPECT_NEAR(c.r, 0.75f, 1e-4f);
    EXPECT_NEAR(c.b, 0.25f, 1e-4f);
    EXPECT_NEAR(c.a, 0.75f * 0.5f, 1e-4f) << "times the start colour";
}

TEST(ParticleSystemTest, BatchesGroupByMaterialAndBlendAndFaceTheCamera) {
    Engine engine;
    auto smoke = std::make_shared<Material>("Particles", "Smoke");
    auto fire = std::make_shared<Material>("Particles", "Fire");
    ParticleSystem* a = MakeEmitter(Vector3(0, 0, 5));
    ParticleSystem* b = MakeEmitter(Vector3(2, 0, 5));
    ParticleSystem* c = MakeEmitter(Vector3(-2, 0, 5));
    ParticleSystem* d = MakeEmitter(Vector3(0, 2, 5));
    a->material = smoke;
    b->material = smoke;
    c->material = fire;
    d->material = smoke;
    d->blend = ParticleBlend::Additive;
    for (ParticleSystem* p : {a, b, c, d}) {
        p->startSize = 0.5f;
        p->Emit(3);
    }
    engine.Frame();
    ParticleRenderList& list = ParticleRenderList::Get();
    const Vector3 eye(0, 0, -5), right = Vector3::right(), up = Vector3::up();
    list.Build(eye, right, up);
    int drawn = 0;
    for (const ParticleBatch& batch : list.batches()) {
        // A batch can stay in the list without quads, so only filled ones count as draws.
        if (batch.quads() == 0) continue;
        ++drawn;
        if (batch.material == smoke && batch.blend == ParticleBlend::Alpha) EXPECT_EQ(batch.quads(), 6);
        else EXPECT_EQ(batch.quads(), 3);
    }
    EXPECT_EQ(drawn, 3) << "two smoke emitters share a draw; fire, and additive smoke, have their own";
    EXPECT_EQ(list.quads(), 12);

    // Every quad is square to the view: its corners lie across right and up, half the size out.
    const std::vector<float>& v = list.batches().front().vertices;
    // A quad is six vertices of ten floats, position first. The two triangles share a diagonal, so
    // the mean of the six is still the quad's centre.
    for (std::size_t q = 0; q < v.size(); q += 60) {
        Vector3 centre;
        for (int k = 0; k < 6; ++k) centre += Vector3(v[q + k * 10], v[q + k * 10 + 1], v[q + k * 10 + 2]) / 6.0f;
        for (int k = 0; k < 6; ++k) {
            const Vector3 corner(v[q + k * 10], v[q + k * 10 + 1], v[q + k * 10 + 2]);
            const Vector3 off = corner - centre;
            EXPECT_NEAR(off.z, 0, 1e-5f);
            EXPECT_NEAR(std::fabs(off.x), 0.25f, 0.1f);
        }
    }

    // A put-away emitter drops its particles and draws nothing; its batch stays for reuse.
    a->gameObject()->SetActive(false);
    b->gameObject()->SetActive(false);
    list.Build(eye, right, up);
    EXPECT_EQ(list.quads(), 6);
    EXPECT_EQ(a->particleCount(), 0);
}

TEST(ParticleSystemTest, ParticlesMoveWithTheWorldOrigin) {
    Engine engine;
    ParticleSystem* p = MakeEmitter(Vector3(100, 0, 0));
    p->startLifetime = 5;
    p->Emit(2);
    engine.Frame();
    WorldOrigin::Of(engine).Shift(Vector3(100, 0, 0));
    // Shifting by 100 takes 100 off each live particle's x, not just off the emitter.
    for (const auto& q : p->particles()) EXPECT_NEAR(q.position.x, 0, 0.05f) << "a frame's drift from 100";
}

TEST(ParticleSystemTest, PlayOnAwakeBurstsEachTimeTheObjectIsEnabled) {
    Engine engine;
    GameObject* o = GameObject::Create("Puff");
    // Set up while inactive, so that playOnAwake and burstCount are in place before the first
    // enable.
    o->SetActive(false);
    auto* p = o->AddComponent<ParticleSystem>();
    p->playOnAwake = true;
    p->burstCount = 4;
    o->SetActive(true);
    engine.Frame();
    EXPECT_EQ(p->particleCount(), 4);
    o->SetActive(false);
    // No frame runs in between, so the switch itself must both clear the old four and burst again.
    o->SetActive(true);
    EXPECT_EQ(p->particleCount(), 4) << "a fresh burst, not eight";
}

}  // namespace
