#pragma once
// Draws what the ad network puts on screen: the full-screen ad that is playing, with its
// countdown and close button, and the banners on screen as strips at their size and position.
// It lives on a canvas of its own above every other one and survives scene loads, so no HUD or
// menu panel is ever drawn over an ad, and a full-screen ad takes every tap and every key while
// it is up: Escape, Enter (the pad's A, B and Start) press its close button, nothing else moves.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace torvan {

class Button;
class GameObject;
class Text;
class AdNetwork;

class AdOverlay final : public Component {
public:
    /// Above any canvas the game makes.
    static constexpr int kSortingOrder = 30000;
    /// Canvas units per density-independent pixel of a banner size: a landscape phone is about
    /// 850 dp wide, the reference canvas 1920 units.
    static constexpr float kUnitsPerDp = 2.25f;

    /// The overlay of the current engine, made on first use in a scene of its own.
    static AdOverlay& Ensure();
    /// The overlay now on screen, if the ads have made one (no search: a HUD asks every frame).
    static const AdOverlay* Current() { return current_; }

    void Update() override;
    void OnDestroy() override;

    /// What the overlay shows now, as a player reads it (tests and the bot look here).
    bool fullScreenShowing() const;
    const std::string& countdownText() const;
    const std::string& closeText() const;
    int bannersShowing() const;
    /// The strip of the `index`th banner on screen, in canvas units; nothing past the last.
    bool BannerRect(int index, float& x, float& y, float& width, float& height) const;
    Button* closeButton() const;
    /// The ad's own area: a tap there is a click on the ad.
    Button* adButton() const;

    /// Countdown and close texts for an ad with `remaining` seconds to go.
    static std::string CountdownText(bool rewarded, bool finished, double remaining);
    static std::string CloseText(bool rewarded, bool finished);

private:
    void Build();
    void Sync(AdNetwork& network);
    /// Answers the keys while a full-screen ad is up; true when it is, so the game behind reads
    /// idle controls.
    static bool TakeKeys();

    Ref<GameObject> screen_;
    Ref<Text> title_;
    Ref<Text> countdown_;
    Ref<Text> closeLabel_;
    Ref<Button> close_;
    Ref<Button> ad_;
    static constexpr int kStrips = 3;
    std::array<Ref<GameObject>, kStrips> strips_;
    std::string countdownShown_;
    std::string closeShown_;
    bool built_ = false;
    static inline const AdOverlay* current_ = nullptr;
};

}  // namespace torvan
