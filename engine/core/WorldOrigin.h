#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// A point in the world's first coordinates, before any shift: these grow without bound on a
/// long trip, so they are kept in double precision.
struct WorldPoint {
    double x = 0, y = 0, z = 0;
};

/// A component that keeps world positions of its own across frames (the last place it saw
/// something, a point it is heading for) gets told when the world moves under it, so it can
/// move them the same way. It is told whether or not its object is active.
class IOriginShiftHandler {
public:
    /// Everything in the world has just moved by -offset.
    virtual void OnOriginShift(const Vector3& offset) = 0;

protected:
    ~IOriginShiftHandler() = default;
};

/// Keeps the played world near the coordinate origin. Positions are single-precision: a
/// thousand kilometres out they move in steps of several centimetres, and the car, the camera
/// and the contacts shake. A shift moves every placed root object by the same amount through
/// the ordinary transform setters (so every mirror of a transform notices), moves the physics
/// world with it without waking, stopping or re-touching anything, and then tells whoever keeps
/// positions of their own. Seen from inside, nothing has happened: relative positions,
/// velocities and resting contacts are as they were.
///
/// Templates stay where they are: they are not in the world, and what is made from them is
/// placed by whoever makes it. A root with nothing on it but its transform is only a folder: it
/// stays at its place and its children move instead, and so does one marked with KeepInPlace.
class WorldOrigin final : public EngineSystem {
public:
    explicit WorldOrigin(Engine& engine) : engine_(engine) {}

    /// The engine's origin, made on first use.
    static WorldOrigin& Of(Engine& engine) { return engine.System<WorldOrigin>(); }
    /// The current engine's origin.
    static WorldOrigin& Current() { return Of(*Engine::Current()); }

    /// Moves the whole world by -offset. From FixedUpdate, Update, LateUpdate, a routine or
    /// between frames; never inside a physics step or a contact callback, while Bullet's results
    /// are being handed out. Whole metres keep positions that were whole metres exact.
    void Shift(const Vector3& offset);

    /// How far the world has been moved back in all, in its first coordinates.
    WorldPoint offset() const { return offset_; }
    /// Where a position of today's world lies in the first coordinates.
    WorldPoint TruePosition(const Vector3& position) const {
        return {offset_.x + position.x, offset_.y + position.y, offset_.z + position.z};
    }
    /// Shifts made so far.
    int shiftCount() const { return shifts_; }

    /// For an object whose own place means nothing (a manager, the holder of a cutscene's
    /// camera) but whose children are placed in world coordinates: in a shift it stays where it
    /// is and they move. Left behind at the old origin, its children's local positions would
    /// grow with every shift, and their world positions would be rounded as coarsely as if the
    /// world had never moved.
    void KeepInPlace(GameObject* object);

    /// For code that is not a component: called with the offset after every shift, after the
    /// components. Returns an id for RemoveListener.
    int AddListener(std::function<void(const Vector3&)> listener);
    void RemoveListener(int id);

private:
    void MoveRoots(const Vector3& offset);
    void MoveTree(Transform* t, const Vector3& offset);
    void TellHandlers(const Vector3& offset);

    Engine& engine_;
    WorldPoint offset_;
    int shifts_ = 0;
    struct Listener {
        int id;
        std::function<void(const Vector3&)> call;
    };
    std::vector<Listener> listeners_;
    std::vector<Ref<GameObject>> keptInPlace_;
    int nextListener_ = 1;
};

}  // namespace torvan
