/*
 * Runs the wheel panel around two saved values: "Spin", the spins in hand, and "TimeSpin", the
 * second of the day noted at the last spin. TimeUpdate counts down and calls GrantSpin.
 * SpinWheelClick uses up a spin and starts the turn, Update slows the wheel and then arms the
 * arrow, and the arrow calls SpinWheelCheck, which pays the prize and restarts the timer.
 * RewardCoins can then pay that prize once more.
 */
#include "game/menu/SpinWheel.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuAds.h"
#include "game/menu/SpinArrow.h"
#include "game/profile/GameData.h"

namespace torvan {
namespace {

// What lives for one app run: one engine is one launch of the game.
struct SpinWheelRun final : EngineSystem {
    explicit SpinWheelRun(Engine&) {}
    bool isGetSpin = false;
};

SpinWheelRun& Run() { return Engine::Current()->System<SpinWheelRun>(); }

void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

void ShowCash(const Ref<Text>& text) {
    if (Text* t = text.Get()) t->text = std::to_string(GameData::Instance() ? GameData::Instance()->Cash() : 0);
}

}  // namespace

bool SpinWheel::isGetSpin() { return Run().isGetSpin; }
void SpinWheel::SetIsGetSpin(bool value) { Run().isGetSpin = value; }

void SpinWheel::OnEnable() {
    RestartTimer();
    if (Text* t = spinAmounText.Get()) t->text = std::to_string(PlayerPrefs::GetInt("Spin"));
    if (PlayerPrefs::GetInt("Spin") > 0) {
        if (Button* b = spinButton.Get()) b->gameObject()->SetActive(true);
        SetActive(otherPanel, false);
    } else {
        SetActive(otherPanel, true);
    }
}

void SpinWheel::OnDisable() { StopCoroutine(timer_); }

void SpinWheel::RestartTimer() {
    // The old routine is stopped first, or two would tick side by side and could each grant a
    // spin.
    StopCoroutine(timer_);
    timer_ = StartCoroutine(TimeUpdate());
}

Routine SpinWheel::TimeUpdate() {
    for (;;) {
        time = LocalClock::NowLocal();
        const float secs = static_cast<float>(time.SecondsSinceMidnight());
        const float timeSpin = PlayerPrefs::GetFloat("TimeSpin");
        // A clock reading no later than the last spin's normally means midnight has passed: a spin
        // at 82800 (23:00) and a reading of 300 (00:05) give -82500. The flag keeps this branch
        // from granting again until SpinWheelClick clears it.
        if (secs - timeSpin <= 0 && !isGetSpin()) {
            SetIsGetSpin(true);
            GrantSpin();
            SetActive(timeMainText, false);
            co_return;
        }
        // With a spin in hand there is nothing to count down to, so the routine ends; OnEnable and
        // SpinWheelCheck start it again.
        if (PlayerPrefs::GetInt("Spin") != 0) co_return;
        // An hour from the last spin: spun at 36000, a reading of 37800 leaves 1800 s, and at
        // 39600 it reaches 0 and the spin is granted.
        const float remaining = timeSpin - secs + 3600.0f;
        if (remaining > 0) {
            if (Text* t = timeLeft.Get()) t->text = MainMenu::CountdownText(remaining);
            if (Button* b = spinButton.Get()) b->gameObject()->SetActive(false);
            SetActive(timeMainText, true);
        } else {
            GrantSpin();
            SetActive(timeMainText, false);
        }
        co_await WaitForSeconds{1};
    }
}

void SpinWheel::GrantSpin() {
    if (Button* b = spinButton.Get()) b->gameObject()->SetActive(true);
    SetActive(otherPanel, false);
    SetActive(timeMainText, false);
    // Added to the saved count rather than set to 1, so spins earned from ads stack on those in
    // hand.
    PlayerPrefs::SetInt("Spin", PlayerPrefs::GetInt("Spin") + 1);
    if (Text* t = spinAmounText.Get()) t->text = std::to_string(PlayerPrefs::GetInt("Spin"));
}

void SpinWheel::SpinWheelClick() {
    // The starting speed in degrees per frame. Update takes off 0.1 each frame, so 15 lasts about
    // 150 frames and turns the wheel roughly 1130 degrees.
    spinAmount = static_cast<float>(Random::Range(15, 30));
    isSpinWheel = true;
    SetIsGetSpin(false);
    PlayerPrefs::SetFloat("TimeSpin", static_cast<float>(time.SecondsSinceMidnight()));
    PlayerPrefs::SetInt("Spin", PlayerPrefs::GetInt("Spin") - 1);
    if (Text* t = spinAmounText.Get()) t->text = std::to_string(PlayerPrefs::GetInt("Spin"));
    SetActive(timeMainText, false);
    // Stays inert until SpinWheelCheck, so a new turn cannot be started while this one is still
    // running.
    if (Button* b = spinButton.Get()) b->interactable = false;
    if (AudioSource* s = spinningSound.Get()) s->Play();
    SetActive(backButton, false);
    SetActive(getCoinsButton, false);
    menu::TwoParamAnalyticsFunc("ButtonPressed", "ScreenName", "SpinWheel", "ButtonName", "Spin");
}

void SpinWheel::Update() {
    if (!isSpinWheel) return;
    if (GameObject* wheel = spin.Get()) {
        wheel->transform()->Rotate(Vector3(0, 0, 1), spinAmount, Space::Self);
        turned_ += spinAmount;
    }
    spinAmount -= 0.1f;
    if (spinAmount <= 0) {
        isSpinWheel = false;
        // Armed only once the wheel is at rest, so segments that sweep past during the turn do not
        // count.
        if (SpinArrow* a = arrow.Get()) a->isSpin = true;
    }
}

void SpinWheel::SpinWheelCheck(int amount) {
    spinReward = amount;
    // A new prize opens the doubling again: flag and button are reset together here and closed
    // together in RewardCoins.
    prizeDoubled_ = false;
    if (Button* b = doubleButton.Get()) b->interactable = true;
    if (GameData* profile = GameData::Instance()) profile->AddCash(amount);
    if (Text* t = congrateMsg.Get()) t->text = std::to_string(amount);
    SetActive(congratePanel, true);
    ShowCash(coinsText);
    if (Button* b = spinButton.Get()) b->interactable = true;
    if (AudioSource* s = spinningSound.Get()) s->Stop();
    if (AudioSource* s = congrateSound.Get()) s->Play();
    SetActive(backButton, true);
    SetActive(getCoinsButton, true);
    if (PlayerPrefs::GetInt("Spin") <= 0) SetActive(otherPanel, true);
    // The timer routine ends while a spin is in hand, so the countdown to the next one has to be
    // started again here.
    RestartTimer();
    if (MainMenu* menu = MainMenu::instance.Get()) menu->UpdateText();
    menu::TwoParamAnalyticsFunc("SpinComplete", "ScreenName", "SpinWheel", "SpinReward", std::to_string(amount));
}

void SpinWheel::ShowNoAd() {
    if (MainMenu* menu = MainMenu::instance.Get()) SetActive(menu->noAdNotice, true);
}

void SpinWheel::WatchAdsSpin() {
    if (Text* t = timeLeft.Get()) t->text = "0:00:00";
    if (!menu::ShowRewardBasedVideo("FreeSpin")) ShowNoAd();
    menu::TwoParamAnalyticsFunc("RewardSpin", "ScreenName", "SpinWheel", "ButtonName", "SpinWatchAds");
}

void SpinWheel::DoubleCoins() {
    if (!menu::ShowRewardBasedVideo("DoubleCoinsSpin")) ShowNoAd();
}

void SpinWheel::GivethreeSpin() { GrantSpin(); }
void SpinWheel::RewardSpin() { GrantSpin(); }

void SpinWheel::RewardCoins() {
    // Paid once a prize: the button goes inert with it, or a second ad would pay the prize again.
    if (prizeDoubled_) return;
    prizeDoubled_ = true;
    if (Button* b = doubleButton.Get()) b->interactable = false;
    if (GameData* profile = GameData::Instance()) profile->AddCash(spinReward);
    ShowCash(coinsText);
    // SpinWheelCheck paid the prize once and the line above paid it again, so the label shows the
    // sum: 50 becomes 100.
    if (Text* t = congrateMsg.Get()) t->text = std::to_string(spinReward * 2);
}

}  // namespace torvan
