/*
 * Simulates small puffs of particles on the CPU and turns them into camera-facing quads. Enabling
 * an emitter registers it with the engine's render list. Update then ages, moves and spawns
 * particles in world space, with births going through Emit, which enforces the cap. For a camera,
 * Build walks the registered emitters and writes their particles as raw vertices into batches
 * keyed by material and blend mode. The list and the emitters share only the registration and the
 * read-only particle data, so Build can run again without advancing the simulation.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"

namespace torvan {
namespace {

// Every emitter gets a different but fixed sequence, so two flashes side by side don't puff in
// step and every run looks the same.
uint64_t NextSeed() {
    // Counting from 1 keeps the seed non-zero; the xorshift in Uniform would return zero for ever
    // from a zero state.
    static uint64_t counter = 0;
    return ++counter * 0x9E3779B97F4A7C15ull;
}

}  // namespace

ParticleSystem::ParticleSystem() : seed_(NextSeed()) {}

// Copies the settings only: living particles and emission progress start empty, and the seed is
// new. A setting added to the class must be added here too, or copies silently get its default.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      duration(other.duration),
      looping(other.looping),
      playOnAwake(other.playOnAwake),
      rateOverTime(other.rateOverTime),
      burstCount(other.burstCount),
      maxParticles(other.maxParticles),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      speedVariation(other.speedVariation),
      coneAngle(other.coneAngle),
      startSize(other.startSize),
      endSize(other.endSize),
      startColor(other.startColor),
      colorOverLifetime(other.colorOverLifetime),
      gravityModifier(other.gravityModifier),
      drag(other.drag),
      blend(other.blend),
      material(other.material),
      seed_(NextSeed()) {}

float ParticleSystem::Uniform() {
    seed_ ^= seed_ >> 12;
    seed_ ^= seed_ << 25;
    seed_ ^= seed_ >> 27;
    // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>((seed_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1u << 24);
}

// Particles still alive from an earlier emission stay, and they count towards the cap the burst
// runs into.
void ParticleSystem::Play() {
    emitting_ = true;
    emitted_ = 0;
    owed_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    const Transform* t = transform();
    // A direction inside the cone: tilt off forward by up to the cone's angle, then turn about
    // forward. Uniform over the cap's area, so a wide cone isn't crowded in its middle.
    const float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    // With a 20 degree cone cosMax is about 0.940, so a draw of 0.5 gives 0.970, a tilt of about
    // 14 degrees.
    const float cosTilt = 1 - Uniform() * (1 - cosMax);
    // The max keeps rounding from handing sqrt a tiny negative number.
    const float sinTilt = std::sqrt(std::max(0.0f, 1 - cosTilt * cosTilt));
    const float turn = Uniform() * 2 * Mathf::PI;
    const Vector3 local(sinTilt * std::cos(turn), sinTilt * std::sin(turn), cosTilt);
    // A variation of 0.3 gives 0.7 to 1.3 times startSpeed.
    const float speed = startSpeed * (1 + speedVariation * (2 * Uniform() - 1));
    Particle p;
    p.position = t->position();
    p.velocity = t->TransformDirection(local) * speed;
    // The floor keeps age / lifetime from dividing by zero in SizeAt and ColorAt.
    p.lifetime = std::max(startLifetime, 1e-3f);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    const Vector3 fall = Physics::gravity() * gravityModifier * dt;
    // Dividing, rather than multiplying by 1 - drag * dt, means a long step slows a particle but
    // can't reverse it: drag 2 over 0.5 s halves the velocity.
    const float slow = 1 / (1 + drag * dt);
    // Deaths swap in the last particle; order doesn't matter to anything drawn additively or
    // as soft puffs.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, so the particle moved into this slot still gets its own step.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + fall) * slow;
        p.position += p.velocity * dt;
        ++i;
    }
    // Checked after the movement, so particles already born live on once emission stops.
    if (!emitting_) return;
    // Only the part of the step inside the duration emits: with duration 0.1, 0.08 already spent
    // and a step of 0.05, that is 0.02 s.
    const float left = looping ? dt : std::max(0.0f, std::min(dt, duration - emitted_));
    emitted_ += dt;
    // Low rates add up across steps: at 30 a second and 0.02 s steps, 0.6 is owed, then 1.2, which
    // makes one birth and carries 0.2.
    owed_ += rateOverTime * left;
    const int births = static_cast<int>(owed_);
    owed_ -= static_cast<float>(births);
    Emit(births);
    // Steps of a fiftieth add up to a hair under their sum in floats.
    if (!looping && emitted_ >= duration - 1e-5f) emitting_ = false;
}

float ParticleSystem::SizeAt(const Particle& p) const {
    return Mathf::Lerp(startSize, endSize, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    return colorOverLifetime.Evaluate(std::clamp(p.age / p.lifetime, 0.0f, 1.0f)) * startColor;
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::OnEnable() {
    ParticleRenderList::Get().Register(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    ParticleRenderList::Get().Unregister(this);
    Stop(true);
}

// Positions are in world space, so they must move with the origin; velocities are unaffected.
void ParticleSystem::OnOriginShift(const Vector3& offset) {
    for (Particle& p : particles_) p.position -= offset;
}

ParticleRenderList& ParticleRenderList::Get() {
    Engine* e = Engine::Current();
    assert(e && "particles need an engine");
    return e->System<ParticleRenderList>();
}

// A second registration is ignored, since a system listed twice would be drawn twice.
void ParticleRenderList::Register(ParticleSystem* system) {
    for (const Ref<ParticleSystem>& s : systems_)
        if (s.Get() == system) return;
    systems_.emplace_back(system);
}

// Also drops entries whose system no longer exists.
void ParticleRenderList::Unregister(ParticleSystem* system) {
    std::erase_if(systems_, [system](const Ref<ParticleSystem>& s) { return !s.Get() || s.Get() == system; });
}

void ParticleRenderList::Build(const Vector3& eye, const Vector3& right, const Vector3& up) {
    for (ParticleBatch& b : batches_) b.vertices.clear();
    for (const Ref<ParticleSystem>& ref : systems_) {
        const ParticleSystem* s = ref.Get();
        if (!s || s->particles().empty() || !s->isActiveAndEnabled()) continue;
        // Materials match by pointer, so two equal but separate materials make two batches.
        auto found = std::find_if(batches_.begin(), batches_.end(), [s](const ParticleBatch& b) {
            return b.material == s->material && b.blend == s->blend;
        });
        if (found == batches_.end()) {
            batches_.push_back(ParticleBatch{s->material, s->blend, {}});
            found = batches_.end() - 1;
        }
        std::vector<float>& out = found->vertices;
        std::size_t at = out.size();
        // Six vertices of 10 floats per particle: 3 particles add 180 floats.
        out.resize(at + s->particles().size() * 60);  // grows once, then keeps its storage
        // Taken after the resize, which may move the storage.
        float* w = out.data() + at;
        for (const ParticleSystem::Particle& p : s->particles()) {
            const float half = s->SizeAt(p) * 0.5f;
            const Color c = s->ColorAt(p);
            // One normal for the whole quad, from the particle's centre to the eye.
            const Vector3 n = (eye - p.position).normalized();
            const Vector3 r = right * half, u = up * half;
            const Vector3 corners[4] = {p.position - r - u, p.position - r + u, p.position + r + u,
                                        p.position + r - u};
            // Two triangles sharing the diagonal from corner 0 to corner 2.
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const Vector3& v = corners[k];
                w[0] = v.x, w[1] = v.y, w[2] = v.z;
                w[3] = n.x, w[4] = n.y, w[5] = n.z;
                w[6] = c.r, w[7] = c.g, w[8] = c.b, w[9] = c.a;
                w += 10;
            }
        }
    }
}

int ParticleRenderList::quads() const {
    int n = 0;
    for (const ParticleBatch& b : batches_) n += b.quads();
    return n;
}

}  // namespace torvan
