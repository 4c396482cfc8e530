#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace torvan {

/// The HUD's panels that ask for the player's full attention (pause, trip failed, a car run dry,
/// the shop, the loading screen) show one at a time, the most pressing on top, over a shade that
/// keeps taps off the HUD beneath. Game code shows and hides each panel as before; a panel that
/// is shown while a more pressing one is up waits in its slot (closed, the panel still marked
/// shown) and comes up once the other goes, so a car running dry during a pause is told after the pause.
class ModalStack : public Component {
public:
    /// Puts `panel` (already a child of `slot`) under this stack. Higher `priority` wins.
    void Add(GameObject* slot, GameObject* panel, int priority);
    /// Dims what lies under the panel shown and takes the taps meant for it; null for none.
    Ref<Image> shade;

    /// The panel on screen now, or null.
    GameObject* Showing() const { return showing_.Get(); }

    void LateUpdate() override { Refresh(); }
    /// Brings the slots in line with the panels' wishes at once.
    void Refresh();

private:
    struct Entry {
        Ref<GameObject> slot;
        Ref<GameObject> panel;
        int priority = 0;
    };
    std::vector<Entry> entries_;
    Ref<GameObject> showing_;
};

}  // namespace torvan
