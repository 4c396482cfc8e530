#pragma once
#include "engine/core/Engine.h"

namespace torvan {

/// Whether the display may dim and sleep while the game runs.
enum class SleepTimeout {
    SystemSetting,  ///< the desktop's own idle settings apply
    NeverSleep,     ///< the game keeps the screen awake
};

/// The screen as game code sees it. The window applies the setting; headless it is only kept.
class Screen {
public:
    static SleepTimeout sleepTimeout();
    static void SetSleepTimeout(SleepTimeout timeout);
};

/// The engine's screen settings, which the window reads each frame.
class ScreenSettings final : public EngineSystem {
public:
    explicit ScreenSettings(Engine&) {}
    SleepTimeout sleepTimeout = SleepTimeout::SystemSetting;
    /// Set once game code has asked for a value; until then the window leaves the desktop alone.
    bool sleepTimeoutSet = false;
};

}  // namespace torvan
