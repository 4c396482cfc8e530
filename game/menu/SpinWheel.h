#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/platform/LocalClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace torvan {

class SpinArrow;

/// The timed spin wheel: a free spin an hour after the last one (and after midnight), a wheel
/// that turns frame by frame until it stops under the arrow, whose segment names the prize.
class SpinWheel : public Component {
public:
    // --- Wired by the scene ---------------------------------------------------------------------
    Ref<GameObject> spin;  ///< the wheel that turns about its z axis; its segments are triggers
    Ref<SpinArrow> arrow;
    Ref<GameObject> congratePanel;
    Ref<Text> congrateMsg;
    Ref<Text> timeLeft;
    Ref<GameObject> timeMainText;
    Ref<Text> spinAmounText;
    Ref<Button> spinButton;
    Ref<GameObject> otherPanel;
    Ref<Text> coinsText;
    Ref<AudioSource> congrateSound;
    Ref<AudioSource> spinningSound;  ///< on the wheel
    Ref<GameObject> backButton;
    Ref<GameObject> getCoinsButton;
    /// The prize panel's "x2 (AD)": one paid doubling per prize.
    Ref<Button> doubleButton;

    // --- Runtime --------------------------------------------------------------------------------
    bool isSpinWheel = false;
    float spinAmount = 0;  ///< degrees per frame
    int spinReward = 0;
    LocalDateTime time;  ///< read by the last timer tick

    /// Whether the after-midnight spin has been granted since the last spin; false at the start
    /// of every app run (one engine).
    static bool isGetSpin();
    static void SetIsGetSpin(bool value);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // --- Buttons and rewards ---------------------------------------------------------------------
    void SpinWheelClick();
    void WatchAdsSpin();
    void DoubleCoins();
    void GivethreeSpin();
    /// The ads manager's rewards for "FreeSpin" and "DoubleCoinsSpin".
    void RewardSpin();
    void RewardCoins();
    /// Called by the arrow with the prize of the segment it stopped on.
    void SpinWheelCheck(int amount);

    /// Degrees the wheel has turned since the scene was built, for views that draw it.
    float turnedDegrees() const { return turned_; }

private:
    bool prizeDoubled_ = false;
    void GrantSpin();
    void RestartTimer();
    Routine TimeUpdate();
    void ShowNoAd();

    Coroutine timer_;
    float turned_ = 0;
};

}  // namespace torvan
