/*
 * Closes a list of interactions in order and shows or hides one figure, skipping any reference
 * that resolves to null.
 */
#include "game/supplies/CarInteractions.h"

#include "game/supplies/Interaction.h"

namespace torvan {

void CarInteractions::CloseAll() {
    for (const Ref<Interaction>& part : interactions)
        if (Interaction* p = part.Get()) p->Close();
}

void CarInteractions::SetDriver(bool visible) {
    if (GameObject* figure = driver.Get()) figure->SetActive(visible);
}

}  // namespace torvan
