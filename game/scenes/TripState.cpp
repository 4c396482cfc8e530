/*
 * Folds the state of a running engine into one 64-bit number. TripStateHash creates one Hasher and
 * feeds it in a fixed sequence, with AddObject and AddProfile appending to that same hasher. A
 * value is told apart only by its place in the sequence, so adding, dropping or moving a field
 * changes the result for the same game state. Fingerprints therefore compare only between builds
 * that feed the same fields in the same order.
 */
#include "game/scenes/TripState.h"

#include <bit>
#include <cmath>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/frontend/QuestManager.h"
#include "game/profile/GameData.h"
#include "game/supplies/Pickable.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

namespace torvan {
namespace {

// 64-bit FNV-1a: byte order and field order are all that matter, and both are fixed here.
class Hasher {
public:
    // The xor comes before the multiply, which is what makes this the 1a variant. The product
    // wraps modulo 2^64, as unsigned arithmetic does, and zero bytes of input leave h_ as it was.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    // The other scalar overloads widen to eight bytes and end here, so true and the int 1 feed the
    // same bytes.
    void Add(uint64_t v) { Bytes(&v, sizeof v); }
    void Add(int64_t v) { Add(static_cast<uint64_t>(v)); }
    // Going through int64_t extends the sign, so -1 gives the same eight bytes from an int as from
    // an int64_t.
    void Add(int v) { Add(static_cast<int64_t>(v)); }
    void Add(bool v) { Add(static_cast<uint64_t>(v)); }
    // Every NaN is one value; otherwise the exact bits, so the smallest drift counts.
    void Add(float v) { Add(static_cast<uint64_t>(std::isnan(v) ? 0x7fc00000u : std::bit_cast<uint32_t>(v))); }
    // Since the bits are compared, 0.0 and -0.0 hash differently although they are equal as
    // numbers.
    void Add(double v) { Add(std::isnan(v) ? uint64_t{0x7ff8000000000000} : std::bit_cast<uint64_t>(v)); }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const Quaternion& q) {
        Add(q.x);
        Add(q.y);
        Add(q.z);
        Add(q.w);
    }
    // The length goes in first so that neighbouring strings can't run together: "ab" then "c"
    // would otherwise feed the same bytes as "a" then "bc".
    void Add(std::string_view s) {
        Add(static_cast<uint64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

void AddObject(Hasher& h, const GameObject& o) {
    h.Add(std::string_view(o.name));
    const Transform* t = o.transform();
    h.Add(t->position());
    h.Add(t->rotation());
    h.Add(t->localScale());
    // The enabled flag goes in for every component, even one that matches none of the casts below,
    // so an extra or missing component still changes the hash.
    for (const auto& c : o.components()) {
        h.Add(c->enabled());
        if (const auto* body = dynamic_cast<const Rigidbody*>(c.get())) {
            h.Add(body->velocity());
            h.Add(body->angularVelocity());
        } else if (const auto* car = dynamic_cast<const VehicleController*>(c.get())) {
            h.Add(car->engineRPM());
            h.Add(car->gear());
            // Nested rather than a branch of its own, so a plain VehicleController still adds its
            // engine speed and gear.
            if (const auto* fluids = dynamic_cast<const CarController*>(car)) {
                h.Add(fluids->fuel);
                h.Add(fluids->engineOil);
                h.Add(fluids->coolant);
            }
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            h.Add(std::string_view(text->text));
        } else if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            h.Add(image->fillAmount());
        }
    }
}

void AddProfile(Hasher& h) {
    const GameData* p = GameData::Instance();
    // With no profile loaded nothing is added, and the hash simply carries on with the random
    // draws.
    if (!p) return;
    h.Add(p->Cash());
    h.Add(p->XP());
    h.Add(p->TutorialNumber());
    h.Add(p->CarMaxSpeed());
    h.Add(p->CarMaxSpeedLevel());
    h.Add(p->CarBrakeSensitivity());
    h.Add(p->CarBrakeSensitivityLevel());
    h.Add(p->CarSteeringSensitivity());
    h.Add(p->CarSteeringSensitivityLevel());
    h.Add(p->DistanceTravelled());
    for (bool unlocked : {p->IsKnifeUnlocked(), p->IsBlowgunUnlocked(), p->IsCrossbowUnlocked(),
                          p->IsShotgunUnlocked(), p->IsRiflegunUnlocked()})
        h.Add(unlocked);
    h.Add(p->BlueCampPrice());
    h.Add(p->OrangeCampPrice());
}

}  // namespace

uint64_t TripStateHash(Engine& engine) {
    Hasher h;
    const TimeState& time = engine.time();
    h.Add(time.frameCount);
    h.Add(time.time);
    h.Add(time.fixedTime);

    for (const auto& o : engine.objects())
        if (Engine::Playable(o.get()) && o->activeInHierarchy()) AddObject(h, *o);

    // The litres left of each item kind, kept apart from the cans that show them.
    for (const auto& [name, asset] : engine.assets())
        if (const auto* record = dynamic_cast<const Pickable*>(asset.get())) {
            h.Add(std::string_view(name));
            h.Add(record->RemainingCapacity);
        }

    h.Add(GameManager::PumpIndex);
    h.Add(GameManager::WeaponIndex);
    h.Add(GameManager::CanShowWrongMsg);
    h.Add(GameManager::IsCashUpdated);
    if (const GameManager* gm = GameManager::Instance.Get()) {
        h.Add(gm->FoodLevel);
        h.Add(gm->IsNightMode);
    }
    h.Add(QuestManager::CurrentQuestIndex);
    AddProfile(h);

    // Where the random source stands, read from a copy so the game's own draws are untouched.
    RandomState next = engine.random();
    // The generator's inner state is sampled through its next four outputs, so a run that has made
    // one draw more or less shows up here even if nothing visible has changed yet.
    for (int i = 0; i < 4; ++i) h.Add(static_cast<uint64_t>(next.NextU32()));
    return h.value();
}

}  // namespace torvan
