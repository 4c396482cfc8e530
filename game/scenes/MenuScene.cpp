#include "game/scenes/MenuScene.h"

namespace torvan {

void BuildMenuScene(Scene&) {}

}  // namespace torvan
