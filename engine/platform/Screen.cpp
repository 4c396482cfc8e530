/*
 * Reads and writes the current engine's screen settings; without a current engine, reads give the
 * system setting and writes are dropped.
 */
#include "engine/platform/Screen.h"

namespace torvan {

SleepTimeout Screen::sleepTimeout() {
    Engine* e = Engine::Current();
    return e ? e->System<ScreenSettings>().sleepTimeout : SleepTimeout::SystemSetting;
}

void Screen::SetSleepTimeout(SleepTimeout timeout) {
    if (Engine* e = Engine::Current()) {
        ScreenSettings& s = e->System<ScreenSettings>();
        s.sleepTimeout = timeout;
        s.sleepTimeoutSet = true;
    }
}

}  // namespace torvan
