#pragma once
#include <cstdint>
#include <vector>

namespace torvan {

/// Index plus generation into the process-wide object table. A destroyed object's slot bumps
/// its generation, so every handle to it resolves to null from then on, and a slot reused for
/// a new object never answers to an old handle.
struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectHandle&) const = default;
};

/// Base of everything that can be referenced weakly: game objects, components, data assets.
class Object {
public:
    Object();
    /// A copy is a new object with its own handle.
    Object(const Object&);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectHandle Handle() const { return handle_; }
    uint64_t GetInstanceID() const { return (static_cast<uint64_t>(handle_.generation) << 32) | handle_.index; }

    /// Null when the handle's object no longer exists.
    static Object* Resolve(ObjectHandle handle);
    static std::size_t LiveObjectCount();

private:
    friend class Engine;
    /// Makes every handle to the object read null now, ahead of freeing it; the slot is reused
    /// only once the object is really gone.
    void Retire();

    ObjectHandle handle_;
    bool retired_ = false;
};

}  // namespace torvan
