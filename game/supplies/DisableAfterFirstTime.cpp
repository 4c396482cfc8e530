/*
 * Stores 1 under the object's key on the first enable and switches the object off once a positive
 * value is found; objects sharing a name share that memory.
 */
#include "game/supplies/DisableAfterFirstTime.h"

#include "engine/prefs/PlayerPrefs.h"

namespace torvan {

std::string DisableAfterFirstTime::Key() const { return gameObject()->name + TUT_NAME; }

void DisableAfterFirstTime::OnEnable() {
    const std::string key = Key();
    if (PlayerPrefs::GetInt(key) <= 0)
        PlayerPrefs::SetInt(key, 1);
    else
        gameObject()->SetActive(false);
}

}  // namespace torvan
