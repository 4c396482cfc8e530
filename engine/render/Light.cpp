/*
 * Enabled lights are registered with the render system, and disabling one unregisters it.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"

namespace torvan {

void Light::OnEnable() { RenderSystem::Get().Register(this); }
void Light::OnDisable() { RenderSystem::Get().Unregister(this); }

}  // namespace torvan
