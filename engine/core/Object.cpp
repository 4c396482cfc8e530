/*
 * Keeps the table that turns an ObjectHandle back into an object. The constructor takes a slot,
 * Retire empties it and bumps its generation, and the destructor returns the index for reuse.
 * Resolve compares generations, so a handle to a retired object reads null even after its slot is
 * taken again.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace torvan {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Objects live on the game thread only, so the table needs no lock. Slot 0 is never used,
// which keeps a default handle permanently null.
struct Table {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeSlots;
    std::size_t live = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

Object::Object() {
    auto& t = TheTable();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].object = this;
    handle_ = ObjectHandle{index, t.slots[index].generation};
    ++t.live;
}

Object::Object(const Object&) : Object() {}

Object::~Object() {
    auto& t = TheTable();
    Retire();
    t.freeSlots.push_back(handle_.index);
    --t.live;
}

void Object::Retire() {
    // The engine may retire an object before its destructor does; a second pass would bump the
    // generation twice. With slot 5 at generation 1, retiring makes it 2, the next owner gets {5,
    // 2}, and {5, 1} stays null.
    if (retired_) return;
    retired_ = true;
    Slot& slot = TheTable().slots[handle_.index];
    assert(slot.object == this);
    slot.object = nullptr;
    ++slot.generation;
}

Object* Object::Resolve(ObjectHandle handle) {
    auto& t = TheTable();
    if (handle.index == 0 || handle.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

std::size_t Object::LiveObjectCount() { return TheTable().live; }

}  // namespace torvan
