#pragma once
// The wild animals' bodies, made of plain shapes: a deer that runs from the player and a boar
// that charges. Each part that moves is an object of its own pivoting where it joins the body
// (legs at the hip, the head at the neck), so a walk or a bite is a rotation of that part.
#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace torvan {

enum class AnimalKind { Deer, Boar };

struct AnimalFigure {
    GameObject* root = nullptr;  ///< stands on the ground at its origin, facing +z
    GameObject* body = nullptr;
    GameObject* head = nullptr;                ///< pivots at the neck
    std::array<GameObject*, 4> legs{};         ///< front left, front right, back left, back right; pivot at the hip, leaning KNEE_BEND forward
    std::array<GameObject*, 4> knees{};        ///< each leg's lower bone, pivot at the knee
    std::array<GameObject*, 4> hooves{};       ///< each leg's end, the hoof's centre
    GameObject* skull = nullptr;               ///< the head's box, under `head`
    GameObject* snout = nullptr;               ///< the boar's snout, where it bites; none on a deer
    Vector3 bodySize;                          ///< the trunk's box, metres
    Vector3 bodyCenter;                        ///< its centre, in the figure's space
    Vector3 skullSize;
    float height = 0;                          ///< metres from the ground to the figure's top
    float length = 0;                          ///< metres from front to back
};

/// Height of a hoof, metres: its sole lies half of it below the hoof's centre.
inline constexpr float HOOF_HEIGHT = 0.08f;

/// Degrees each thigh leans forward from the hip at rest, the shin back twice as far, so the
/// hoof stands under the hip with the knee bent.
inline constexpr float KNEE_BEND = 25;

/// Builds an animal's figure as a new object `name` at the scene's root.
AnimalFigure MakeAnimalFigure(Scene& scene, AnimalKind kind, const std::string& name);

}  // namespace torvan
