/*
 * Drives the daily reward panel from two saved values: "Day", the index into the reward tables,
 * and "Claim", 0 while the reward is open and 1 once it is taken. OnEnable redraws the tiles and
 * buttons from them. Claim pays the day's cash, fills and opens the congratulation panel and saves
 * the new state, and RewardDoubleCoins later pays the same amount again. Nothing here writes
 * "Day"; the methods read it afresh each time.
 */
#include "game/menu/RewardSystem.h"

#include "engine/core/Transform.h"
#include "engine/platform/LocalClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/menu/MenuAds.h"
#include "game/menu/MenuPulse.h"
#include "game/profile/GameData.h"

namespace torvan {
namespace {

// The label must be the tile's second child. A tile lacking the label or the Image keeps that part
// as it was.
void MarkClaimed(GameObject* tile, const MenuSprite& look) {
    if (tile->transform()->childCount() > 1)
        if (auto* text = tile->transform()->GetChild(1)->gameObject()->GetComponent<Text>()) text->text = "CLAIMED";
    if (auto* image = tile->GetComponent<Image>()) {
        image->sprite = look.sprite;
        image->color = look.color;
    }
}

void SetPulse(GameObject* object, bool playing) {
    if (!object) return;
    if (auto* pulse = object->GetComponent<MenuPulse>()) {
        if (playing)
            pulse->Play();
        else
            pulse->Stop();
    }
}

}  // namespace

int RewardSystem::TodaysAmount() const {
    const int day = PlayerPrefs::GetInt("Day");
    // The check covers a negative day as well as one past the table, in which case Claim adds 0
    // cash.
    return day >= 0 && day < static_cast<int>(rewardPoints.size()) ? rewardPoints[static_cast<std::size_t>(day)] : 0;
}

void RewardSystem::OnEnable() {
    if (GameObject* p = players.Get()) p->SetActive(false);
    // The pulses are stopped on the whole row first, so a tile that glowed when the panel was last
    // open does not go on glowing beside the current one.
    for (const Ref<GameObject>& tile : rewardImage) SetPulse(tile.Get(), false);
    const int day = PlayerPrefs::GetInt("Day");
    const bool claimed = PlayerPrefs::GetInt("Claim") == 1;
    if (day >= 0 && day < static_cast<int>(rewardImage.size())) {
        if (GameObject* tile = rewardImage[static_cast<std::size_t>(day)].Get()) {
            if (claimed) {
                // White over the highlight sprite: the claimed tile reads as done, not as on offer.
                MarkClaimed(tile, {highlightSprite.sprite, Color::white()});
            } else {
                SetPulse(tile, true);
            }
        }
    }
    // "Day" alone decides which tiles count as past: with day 3, tiles 0 to 2 are marked here and
    // tile 3 was handled above. The size check stops the loop when the day lies beyond the last
    // tile.
    for (int i = 0; i < day && i < static_cast<int>(rewardImage.size()); ++i)
        if (GameObject* tile = rewardImage[static_cast<std::size_t>(i)].Get()) MarkClaimed(tile, highlightSprite);
    SetClaimButton();
    if (Button* x2 = x2Button.Get()) x2->interactable = true;
}

void RewardSystem::Start() { SetClaimButton(); }

void RewardSystem::SetClaimButton() {
    Button* button = claimButton.Get();
    if (!button) return;
    const bool open = PlayerPrefs::GetInt("Claim") == 0;
    button->interactable = open;
    SetPulse(button->gameObject(), open);
}

void RewardSystem::Claim() {
    const int amount = TodaysAmount();
    const int day = PlayerPrefs::GetInt("Day");
    GameData* profile = GameData::Instance();
    if (profile) profile->AddCash(amount);
    if (Text* t = congratesText.Get()) t->text = std::to_string(amount);
    if (Image* image = congratsImage.Get(); image && day >= 0 && day < static_cast<int>(rewards.size())) {
        image->sprite = rewards[static_cast<std::size_t>(day)].sprite;
        image->color = rewards[static_cast<std::size_t>(day)].color;
    }
    if (Text* t = coinsText.Get()) t->text = std::to_string(profile ? profile->Cash() : 0);
    if (GameObject* panel = congratesPanel.Get()) panel->SetActive(true);
    PlayerPrefs::SetString("RewardDay", LocalClock::WeekdayNameNow());
    PlayerPrefs::SetInt("Claim", 1);
    if (MainMenu* menu = MainMenu::instance.Get())
        if (GameObject* button = menu->rewardBtn.Get()) {
            // Stopping the pulse leaves the tint wherever the glow had got to, so the image is put
            // back to white afterwards.
            SetPulse(button, false);
            if (auto* image = button->GetComponent<Image>()) image->color = Color::white();
        }
    if (Button* button = claimButton.Get()) {
        SetPulse(button->gameObject(), false);
        button->transform()->SetLocalScale(Vector3::one());
        // The claim stays tappable until the panel opens again, as the tile still shows the day
        // on offer; a second tap must not pay twice, so the button stops listening here.
        button->interactable = false;
    }
}

void RewardSystem::WatchAdToDoubleCoins() {
    // Made inert before the ad is requested, so a second tap cannot ask for another doubling;
    // OnEnable makes it pressable again.
    if (Button* x2 = x2Button.Get()) x2->interactable = false;
    if (!menu::ShowRewardBasedVideo("DoubleCoinsReward"))
        if (MainMenu* menu = MainMenu::instance.Get())
            if (GameObject* notice = menu->noAdNotice.Get()) notice->SetActive(true);
}

void RewardSystem::RewardDoubleCoins() {
    const int amount = TodaysAmount();
    GameData* profile = GameData::Instance();
    // Claim has already paid the amount once, so this adds it only once more while the label shows
    // the total: a claim of 200 reads 400.
    if (profile) profile->AddCash(amount);
    if (Text* t = coinsText.Get()) t->text = std::to_string(profile ? profile->Cash() : 0);
    if (Text* t = congratesText.Get()) t->text = std::to_string(amount * 2);
}

}  // namespace torvan
