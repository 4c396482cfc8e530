#include "game/hud/ModalStack.h"

#include <algorithm>

namespace torvan {

namespace {
void Show(GameObject* o, bool visible) {
    if (o && o->activeSelf() != visible) o->SetActive(visible);
}
}  // namespace

void ModalStack::Add(GameObject* slot, GameObject* panel, int priority) {
    entries_.push_back(Entry{slot, panel, priority});
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.priority > b.priority; });
    Refresh();
}

void ModalStack::Refresh() {
    GameObject* top = nullptr;
    for (const Entry& e : entries_) {
        GameObject* panel = e.panel.Get();
        const bool wanted = panel && panel->activeSelf();
        // A slot is closed only while its panel waits, so a panel shown when nothing more
        // pressing is up takes taps at once, before this runs again.
        Show(e.slot.Get(), !(wanted && top));
        if (wanted && !top) top = panel;
    }
    showing_ = top;
    if (Image* dim = shade.Get(); dim && dim->enabled() != (top != nullptr)) dim->SetEnabled(top != nullptr);
}

}  // namespace torvan
