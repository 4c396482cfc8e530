#pragma once

namespace torvan {

/// Which sides of a CharacterController touched something during a Move. Flags combine with |.
enum class CollisionFlags : int {
    None = 0,
    Sides = 1 << 0,
    Above = 1 << 1,
    Below = 1 << 2,
};

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
/// True when any flag of `flags` is set in `value`.
constexpr bool HasAny(CollisionFlags value, CollisionFlags flags) {
    return (value & flags) != CollisionFlags::None;
}

}  // namespace torvan
