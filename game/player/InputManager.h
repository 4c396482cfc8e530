#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class Controller;
class weaponCotroller;

/// Copies the touch-controls layer into plain fields each frame for the component it drives:
/// the on-foot body's Controller, or a weapon. While disabled its fields keep their last values.
class InputManager : public Component {
public:
    enum class outputType { playerController = 0, AiWeaponController = 1, weaponController = 2 };

    outputType controllerType = outputType::playerController;
    float vertical = 0;    ///< axis "Vertical", -1..1
    float horizontal = 0;  ///< axis "Horizontal", -1..1
    float xValue = 0;      ///< axis "Mouse Y": look up (+) and down (-)
    float yValue = 0;      ///< axis "Mouse X": look right (+) and left (-)

    void Start() override;
    void Update() override;
    void OnDisable() override;

    /// The body this instance drives, for the playerController type (found at start).
    Controller* controller() const { return controller_.Get(); }
    /// The weapon this instance fires, for the other types (found at start).
    weaponCotroller* weapon() const;

private:
    void ReadAxes();

    Ref<Controller> controller_;
    Ref<weaponCotroller> weapon_;
};

}  // namespace torvan
