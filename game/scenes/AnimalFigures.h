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
    std::array<GameObject*, 4> legs{};         ///< front left, front right, back left, back right; pivot at the hip
    float height = 0;                          ///< metres from the ground to the figure's top
    float length = 0;                          ///< metres from front to back
};

/// Builds an animal's figure as a new object `name` at the scene's root.
AnimalFigure MakeAnimalFigure(Scene& scene, AnimalKind kind, const std::string& name);

}  // namespace torvan
