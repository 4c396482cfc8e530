#pragma once

namespace torvan {

/// Something the interact button acts on.
class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual void Interact() = 0;
};

}  // namespace torvan
