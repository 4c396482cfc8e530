#pragma once
#include <concepts>
#include <cstddef>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/util/NamedValues.h"

namespace torvan {

/// Anything with a readable and settable linear velocity (metres per second).
template <class Body>
concept HasVelocity = requires(Body& body, const Body& constBody, const Vector3& v) {
    { constBody.velocity() } -> std::convertible_to<Vector3>;
    body.SetVelocity(v);
};

/// Small stateless helpers on lists, numbers, text, vectors, colours and scene objects.
/// The list helpers that draw at random use the current engine's random source, so they need a
/// live Engine (Shuffle excepted).
struct ExtentionMethods {
    // Lists.

    /// Appends `item` and hands back the same list for chaining.
    template <class T>
    static std::vector<T>& ChainableAdd(std::vector<T>& list, std::type_identity_t<T> item) {
        list.push_back(std::move(item));
        return list;
    }

    /// Throws std::out_of_range on an empty list.
    template <class T>
    static T& RandomItem(std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
        return list[RandomIndex(list.size())];
    }
    template <class T>
    static const T& RandomItem(const std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
        return list[RandomIndex(list.size())];
    }

    /// Takes an element at a random index out of the list. Throws std::out_of_range when empty.
    template <class T>
    static T RemoveRandom(std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("Cannot remove a random item from an empty list");
        const auto index = static_cast<std::ptrdiff_t>(RandomIndex(list.size()));
        T item = std::move(list[static_cast<std::size_t>(index)]);
        list.erase(list.begin() + index);
        return item;
    }

    /// Fisher-Yates from the back, on a generator seeded afresh from the system on every call,
    /// so the order does not follow the engine's seed.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        std::random_device seed;
        std::mt19937 generator(seed());
        for (std::size_t n = list.size(); n >= 2; --n) {
            std::uniform_int_distribution<std::size_t> pick(0, n - 1);
            const std::size_t k = pick(generator);
            using std::swap;
            swap(list[k], list[n - 1]);
        }
    }

    // Numbers and text.

    /// Maps `value` from one range onto another without clamping.
    static float LinearRemap(float value, float valueRangeMin, float valueRangeMax, float newRangeMin,
                             float newRangeMax);
    /// -value with probability `negativeProbability` (0..1), else value.
    static float WithRandomSign(float value, float negativeProbability);
    /// `percentage` percent of `orignal`, rounded to a whole number with halves to even (2.5 -> 2).
    static int GetPercentage(double orignal, double percentage);
    /// part / total, e.g. for a gauge's fill amount.
    static float GetFillValue(float part, float total);
    /// "mm:ss" of `timer` seconds plus one, so a countdown shows 00:01 in its last second; minutes
    /// take more digits past 99.
    static std::string TimerString(float timer);
    /// At most `maxLength` characters (UTF-8 code points, so a character is never cut in half).
    /// Throws std::out_of_range for a negative length on a text that would need cutting.
    static std::string Truncate(const std::string& value, int maxLength);
    /// Fills "{name}" and "{name:format}" placeholders from `anObject`'s named values; unknown names
    /// stay as written. Numbers use the default separators.
    static std::string ToString(const NamedValues& anObject, std::string_view aFormat);
    /// As above, with `formatProvider`'s separators for placeholders that give a format. A bad format
    /// throws std::invalid_argument and no text is produced.
    static std::string ToString(const NamedValues& anObject, std::string_view aFormat,
                                const NamedValues::FormatProvider& formatProvider);

    // Vectors and colours.

    static Vector2 xy(const Vector3& v) { return {v.x, v.y}; }
    static Vector3 WithX(const Vector3& v, float x) { return {x, v.y, v.z}; }
    static Vector3 WithY(const Vector3& v, float y) { return {v.x, y, v.z}; }
    static Vector3 WithZ(const Vector3& v, float z) { return {v.x, v.y, z}; }
    static Vector2 WithX(const Vector2& v, float x) { return {x, v.y}; }
    static Vector2 WithY(const Vector2& v, float y) { return {v.x, y}; }
    /// The 3-vector (v.x, v.y, z).
    static Vector3 WithZ(const Vector2& v, float z) { return {v.x, v.y, z}; }
    static Vector3 ScaledBy(const Vector3& v, const Vector3& other) { return Vector3::Scale(v, other); }
    /// Projection of `point` onto the axis through the origin along `axisDirection`.
    static Vector3 NearestPointOnAxis(Vector3 axisDirection, const Vector3& point, bool isNormalized = false);
    /// Projection of `point` onto the line through `pointOnLine` along `lineDirection`.
    static Vector3 NearestPointOnLine(Vector3 lineDirection, const Vector3& point, const Vector3& pointOnLine,
                                      bool isNormalized = false);
    /// The nearest of `otherVectors` to `vector`. On a tie the first element wins, and among later
    /// elements the one with the highest index. Throws std::invalid_argument when empty.
    static Vector2 GetClosestVector2From(const Vector2& vector, std::span<const Vector2> otherVectors);
    /// Degrees, each component the shorter way round; t clamped to 0..1. The result may leave 0..360.
    static Vector3 LerpAngles(const Vector3& StartAngle, const Vector3& FinishAngle, float t);
    /// A plain component blend of degrees, not wrapping at 360; t unclamped.
    static Vector3 LerpUnclampedAngles(const Vector3& StartAngle, const Vector3& FinishAngle, float t);
    /// t clamped to 0..1.
    static Vector3 LerpV3(const Vector3& Start, const Vector3& Finish, float t);
    static Vector3 LerpUnclampedV3(const Vector3& Start, const Vector3& Finish, float t);
    /// All four channels; t clamped to 0..1.
    static Color LerpRGBA(const Color& Start, const Color& Finish, float t);
    /// True when the squared distance between a and b is below `val` (a squared length).
    static bool Vector3Equals(const Vector3& a, const Vector3& b, float val);

    // Scene objects and physics.

    template <class T>
    static bool HasComponent(const GameObject* object) {
        return object->GetComponent<T>() != nullptr;
    }
    /// The object's T, adding one when it has none; either way the component now on the object.
    template <class T>
    static T* GetOrAddComponent(GameObject* object) {
        if (T* existing = object->GetComponent<T>()) return existing;
        return object->AddComponent<T>();
    }
    /// Destroys every child at the end of the frame, last child first.
    static void DestroyChildren(Transform* transform);
    /// World position zero, local rotation identity, local scale one.
    static void ResetTransformation(Transform* transform);
    /// Keeps the body's speed and points it along `direction` (any length).
    template <HasVelocity Body>
    static void ChangeDirection(Body* rb, const Vector3& direction) {
        const Vector3 velocity = rb->velocity();
        rb->SetVelocity(direction.normalized() * velocity.magnitude());
    }
    /// Keeps the body's heading and sets its speed to `magnitude` (metres per second); a body at
    /// rest stays at rest.
    template <HasVelocity Body>
    static void NormalizeVelocity(Body* rb, float magnitude) {
        const Vector3 velocity = rb->velocity();
        rb->SetVelocity(velocity.normalized() * magnitude);
    }
    /// Whether the mask `layer` has the bit numbered `other` modulo 32 (so -1 is bit 31).
    static bool CompareLayer(int layer, int other);

private:
    static std::size_t RandomIndex(std::size_t count) {
        return static_cast<std::size_t>(Random::Range(0, static_cast<int>(count)));
    }
};

}  // namespace torvan
