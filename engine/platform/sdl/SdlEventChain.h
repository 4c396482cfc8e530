#pragma once
#include <SDL.h>

#include <vector>

namespace torvan {

class SdlEventSink;

/// The window's sinks in priority order (see Window.h): an event walks them, lowest priority
/// number first, until one consumes it; window events (focus, resize, close) and quit reach every
/// sink whatever the earlier ones return. Sinks may add or remove sinks from inside their handler;
/// that takes effect from the next event.
class SdlEventChain {
public:
    /// Equal priorities run in the order added; adding a sink already there moves it.
    void Add(SdlEventSink* sink, int priority);
    void Remove(SdlEventSink* sink);
    /// True when some sink consumed the event.
    bool Dispatch(const SDL_Event& event);
    int size() const { return static_cast<int>(sinks_.size()); }

private:
    struct Entry {
        SdlEventSink* sink;
        int priority;
    };
    void Insert(SdlEventSink* sink, int priority);

    std::vector<Entry> sinks_;
    std::vector<Entry> addedWhileDispatching_;
    bool dispatching_ = false;
    bool removedWhileDispatching_ = false;
};

}  // namespace torvan
