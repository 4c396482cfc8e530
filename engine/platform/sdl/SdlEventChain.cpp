/*
 * Keeps the list of event sinks sorted by priority and walks it for each event until one consumes
 * it. While a walk is running, additions wait in a side list and removals just blank their entry,
 * so positions in the main list stay put. Dispatch applies both once the walk ends.
 */
#include "engine/platform/sdl/SdlEventChain.h"

#include <algorithm>

#include "engine/platform/sdl/Window.h"

namespace torvan {

void SdlEventChain::Insert(SdlEventSink* sink, int priority) {
    std::erase_if(sinks_, [sink](const Entry& e) { return e.sink == sink; });
    // The upper bound lands past equal priorities: adding 10 to 0, 10, 20 puts the new entry
    // between 10 and 20.
    auto at = std::upper_bound(sinks_.begin(), sinks_.end(), priority,
                               [](int p, const Entry& e) { return p < e.priority; });
    sinks_.insert(at, {sink, priority});
}

void SdlEventChain::Add(SdlEventSink* sink, int priority) {
    if (!sink) return;
    if (dispatching_) {
        // Inserting now could make the walk skip a sink or visit one twice.
        std::erase_if(addedWhileDispatching_, [sink](const Entry& e) { return e.sink == sink; });
        addedWhileDispatching_.push_back({sink, priority});
        return;
    }
    Insert(sink, priority);
}

void SdlEventChain::Remove(SdlEventSink* sink) {
    // A sink added and removed during the same event must not join the list afterwards.
    std::erase_if(addedWhileDispatching_, [sink](const Entry& e) { return e.sink == sink; });
    if (!dispatching_) {
        std::erase_if(sinks_, [sink](const Entry& e) { return e.sink == sink; });
        return;
    }
    // Still being walked: blank it now (it sees nothing more), drop it once the event is through.
    for (Entry& e : sinks_) {
        if (e.sink == sink) {
            e.sink = nullptr;
            removedWhileDispatching_ = true;
        }
    }
}

bool SdlEventChain::Dispatch(const SDL_Event& event) {
    const bool everyone = event.type == SDL_WINDOWEVENT || event.type == SDL_QUIT;
    bool consumed = false;
    dispatching_ = true;
    for (std::size_t i = 0; i < sinks_.size(); ++i) {
        SdlEventSink* sink = sinks_[i].sink;
        if (!sink) continue;
        if (sink->OnSdlEvent(event)) {
            consumed = true;
            if (!everyone) break;
        }
    }
    dispatching_ = false;
    // Blanked entries go before the waiting ones are inserted, so a sink removed and added again
    // within one event ends up in the list once.
    if (removedWhileDispatching_) {
        std::erase_if(sinks_, [](const Entry& e) { return e.sink == nullptr; });
        removedWhileDispatching_ = false;
    }
    if (!addedWhileDispatching_.empty()) {
        for (const Entry& e : addedWhileDispatching_) Insert(e.sink, e.priority);
        addedWhileDispatching_.clear();
    }
    return consumed;
}

}  // namespace torvan
