#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/WorldOrigin.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/math/Vector3.h"

namespace torvan {

class Material;

/// How a particle's colour is laid over what is behind it.
enum class ParticleBlend {
    Alpha,     ///< smoke, dust, splinters
    Additive,  ///< light: muzzle flashes, sparks
};

/// A small emitter of camera-facing quads (muzzle flashes, dust and sparks where a shot lands).
/// Particles live in world space from the moment they are born, so an emitter that moves or is
/// put away afterwards leaves its last puff hanging where it was made; a disabled emitter stops
/// emitting and drops its particles.
///
/// Emission: `burstCount` at once on Play, then `rateOverTime` a second for `duration` seconds
/// (for ever when `looping`). Each particle leaves the emitter's position along its forward,
/// spread inside a cone of `coneAngle` degrees, at `startSpeed` (± `speedVariation` of it),
/// and lives `startLifetime` seconds while its size goes from `startSize` to `endSize` and its
/// colour follows `colorOverLifetime` (times `startColor`). Particles are unlit; they do fog.
///
/// The spread is drawn from the emitter's own generator, not the game's random source: a
/// flash must not change which way an animal walks.
class ParticleSystem final : public Component, public IOriginShiftHandler {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
    };

    float duration = 0.1f;
    bool looping = false;
    bool playOnAwake = false;  ///< plays whenever the object becomes enabled
    float rateOverTime = 0;    ///< particles per second while emitting
    int burstCount = 0;        ///< particles at once on Play
    int maxParticles = 200;    ///< births beyond this wait for deaths
    float startLifetime = 0.3f;
    float startSpeed = 1;
    float speedVariation = 0.3f;  ///< fraction of startSpeed either way
    float coneAngle = 20;         ///< degrees from forward
    float startSize = 0.1f;       ///< metres across
    float endSize = 0.1f;
    Color startColor = Color::white();
    Gradient colorOverLifetime;
    float gravityModifier = 0;  ///< times Physics' gravity
    float drag = 0;             ///< 1/s
    ParticleBlend blend = ParticleBlend::Alpha;
    /// What the particles draw with: emitters sharing a material share one draw. Its "_Color"
    /// tints them; none draws white.
    std::shared_ptr<Material> material;

    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);

    /// Starts emitting from now (a burst first); a running emission starts over.
    void Play();
    /// Stops emitting; living particles fade out as usual, or go at once with `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Makes `count` particles now, whether playing or not.
    void Emit(int count);
    /// Still emitting.
    bool isEmitting() const { return emitting_; }
    /// Emitting or with particles left.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Ages, moves and emits by `dt` seconds; the component's Update calls it with the frame time.
    void Simulate(float dt);
    /// A particle's size and colour at its age.
    float SizeAt(const Particle& p) const;
    Color ColorAt(const Particle& p) const;

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnOriginShift(const Vector3& offset) override;

private:
    void Spawn();
    float Uniform();  // 0..1

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float emitted_ = 0;  // seconds of emission so far
    float owed_ = 0;     // fractional particle carried to the next step
    uint64_t seed_;
};

/// Camera-facing quads of every live particle, grouped into one vertex list per material and
/// blend mode, rebuilt each drawn frame. A vertex is 10 floats: position, normal (towards the
/// camera), colour; six vertices make a quad.
struct ParticleBatch {
    std::shared_ptr<Material> material;
    ParticleBlend blend = ParticleBlend::Alpha;
    std::vector<float> vertices;
    int quads() const { return static_cast<int>(vertices.size() / 60); }
};

/// The engine's list of enabled particle systems, and the batches the renderer draws from them.
class ParticleRenderList final : public EngineSystem {
public:
    explicit ParticleRenderList(Engine&) {}
    static ParticleRenderList& Get();

    void Register(ParticleSystem* system);
    void Unregister(ParticleSystem* system);
    std::size_t registered() const { return systems_.size(); }

    /// Fills the batches for a camera at `eye` whose right and up axes are given. Batches keep
    /// their storage from frame to frame; those left empty are kept too, with no quads.
    void Build(const Vector3& eye, const Vector3& right, const Vector3& up);
    const std::vector<ParticleBatch>& batches() const { return batches_; }
    /// Quads in the last Build.
    int quads() const;

private:
    std::vector<Ref<ParticleSystem>> systems_;
    std::vector<ParticleBatch> batches_;
};

}  // namespace torvan
