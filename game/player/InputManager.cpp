#include "game/player/InputManager.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/player/Controller.h"
#include "game/weapons/weaponCotroller.h"

namespace torvan {

void InputManager::Start() {
    if (controllerType == outputType::playerController)
        controller_ = GetComponent<Controller>();
    else
        weapon_ = GetComponent<weaponCotroller>();
}

weaponCotroller* InputManager::weapon() const { return weapon_.Get(); }

void InputManager::Update() {
    switch (controllerType) {
        case outputType::playerController:
            ReadAxes();
            if (Input::GetKeyDown(KeyCode::Space))
                if (Controller* body = controller_.Get()) body->jump();
            break;
        case outputType::weaponController:
            // Paused, the game's clock stands still, and so does the trigger finger: a held
            // button would otherwise get one shot off behind the pause menu.
            if (Input::GetButton("Fire1") && Time::timeScale() > 0)
                if (weaponCotroller* w = weapon_.Get()) w->fire();
            ReadAxes();
            break;
        case outputType::AiWeaponController: break;
    }
}

// The sticks keep their last values while disabled, but the look values are one frame's turn:
// kept, the same turn would be repeated every frame and the view would spin until re-enabled.
void InputManager::OnDisable() {
    xValue = 0;
    yValue = 0;
}

void InputManager::ReadAxes() {
    vertical = Input::GetAxis("Vertical");
    horizontal = Input::GetAxis("Horizontal");
    xValue = Input::GetAxis("Mouse Y");
    yValue = Input::GetAxis("Mouse X");
}

}  // namespace torvan
