/*
 * Passes the static volume and pause on to the current engine's audio system, and adds or removes
 * the listener there as it is enabled or disabled; nothing is stored here.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace torvan {

float AudioListener::volume() { return AudioSystem::Get().volume(); }
void AudioListener::SetVolume(float volume) { AudioSystem::Get().SetVolume(volume); }
bool AudioListener::pause() { return AudioSystem::Get().paused(); }
void AudioListener::SetPause(bool paused) { AudioSystem::Get().SetPaused(paused); }

void AudioListener::OnEnable() { AudioSystem::Get().RegisterListener(this); }
void AudioListener::OnDisable() { AudioSystem::Get().UnregisterListener(this); }

}  // namespace torvan
