#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class Scene;
class Text;

/// Tells the player, for as long as it lasts, that progress isn't reaching the disk and why (a
/// read-only or unusable save folder, a full disk, another copy of the game). The log alone
/// reaches nobody who is playing. Sits on an object that stays active and shows or hides `banner`.
class SaveNotice : public Component {
public:
    Ref<GameObject> banner;
    Ref<Text> text;

    void Update() override;

private:
    int shownHealth_ = -1;
};

}  // namespace torvan
