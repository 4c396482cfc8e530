#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace torvan {

/// Shows a panel holding a text that others fill and empty (the carried item's details) only
/// while the text says something, so an empty one leaves no dark box on the view and takes no
/// room in its region. Sits on an object that stays active.
class TextBacking : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> text;

    void LateUpdate() override {
        GameObject* p = panel.Get();
        const Text* t = text.Get();
        const bool show = t && !t->text.empty();
        if (p && p->activeSelf() != show) p->SetActive(show);
    }
};

}  // namespace torvan
