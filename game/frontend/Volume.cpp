/*
 * Reads the saved volume afresh on each call and passes it to the audio listener.
 */
#include "game/frontend/Volume.h"

#include "engine/audio/AudioListener.h"
#include "engine/prefs/PlayerPrefs.h"

namespace torvan {

float StoredVolume() { return PlayerPrefs::GetFloat("Volume", kDefaultVolume); }

void ApplyStoredVolume() { AudioListener::SetVolume(StoredVolume()); }

}  // namespace torvan
