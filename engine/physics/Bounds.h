#pragma once
// One box type for physics and rendering alike.
#include "engine/math/Bounds.h"
