/*
 * Builds a tree of UI objects once, then copies the ad network's state onto it on every Update.
 * Ensure finds or makes the overlay, Build creates the objects hidden and hooks TakeKeys into the
 * input system, and Sync shows, hides and fills them. Taps and keys travel the other way, as
 * ClickPlaying and ClosePlaying calls on the network, and the objects change only when the next
 * Sync reads the outcome. The query methods at the end read what Build and Sync left behind, so
 * their answers are as old as the last Sync.
 */
#include "engine/ui/AdOverlay.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace torvan {

namespace {

// Creates the child in its parent's own scene, so the whole tree stays in the scene Ensure chose.
// The RectTransform added here is why callers use GetComponent<RectTransform>() without a null
// check.
GameObject* Child(Engine& engine, GameObject* parent, const char* name) {
    GameObject* o = engine.CreateGameObject(*parent->scene(), name, false);
    o->transform()->SetParent(parent->transform(), false);
    o->AddComponent<RectTransform>();
    return o;
}

const char* FormatTitle(AdFormat f) {
    switch (f) {
        case AdFormat::Rewarded: return "Advertisement - watch to the end for the reward";
        case AdFormat::RewardedInterstitial: return "Advertisement - watch to the end for the reward";
        case AdFormat::AppOpen: return "Advertisement - back to the game in a moment";
        // Any format not listed above still gets a title, never a null string.
        default: return "Advertisement";
    }
}

// What the local network's ads advertise; which one shows follows the ad, so a replay shows
// the same ones.
struct Creative {
    const char* headline;
    const char* tagline;
    Color color;
};
// Entries are picked by ad id modulo the array's size, so the list can grow or shrink as long as
// one entry remains. With four, ad 6 shows index 2. Build also uses entry 0 to fill the card
// before any ad has played.
constexpr Creative kCreatives[] = {
    {"Dune Tyres", "Grip for every kilometre of the empty road.", Color(0.82f, 0.42f, 0.16f, 1)},
    {"Far Horizon Tents", "Sleep anywhere. Wake up somewhere new.", Color(0.16f, 0.48f, 0.42f, 1)},
    {"Red Can Fuel", "Fill up before the next pump is a day away.", Color(0.62f, 0.14f, 0.16f, 1)},
    {"Coyote Radio", "Music for the long straight miles.", Color(0.26f, 0.30f, 0.58f, 1)},
};

}  // namespace

// Searches the engine's objects first, so repeated calls return the same overlay instead of
// stacking a second one. An engine must be current, since the pointer is dereferenced right after
// the assert.
AdOverlay& AdOverlay::Ensure() {
    Engine* e = Engine::Current();
    assert(e && "the ad overlay needs an engine");
    if (AdOverlay* found = e->FindObjectOfType<AdOverlay>()) return *found;
    GameObject* root = e->CreateGameObject(e->dontDestroyOnLoadScene(), "AdOverlay", false);
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* overlay = root->AddComponent<AdOverlay>();
    // Built at once rather than on the first Update, so the caller gets an overlay whose buttons
    // and strips already exist.
    overlay->Build();
    return *overlay;
}

// Both Ensure and Update call this; the flag makes the second call a no-op, so the objects and the
// input layer are made only once.
void AdOverlay::Build() {
    if (built_) return;
    built_ = true;
    current_ = this;
    Engine& e = *Engine::Current();
    // Registered under this object's address, which OnDestroy uses to take the layer out again.
    InputSystem::Get().AddFrontLayer(this, &AdOverlay::TakeKeys);
    GameObject* root = gameObject();

    // The backdrop catches every tap meant for the game underneath.
    GameObject* screen = Child(e, root, "AdScreen");
    screen->GetComponent<RectTransform>()->Stretch();
    ui::AddImage(screen, Color(0.04f, 0.05f, 0.07f, 0.97f));
    screen_ = screen;

    GameObject* card = Child(e, screen, "AdCreative");
    card->GetComponent<RectTransform>()->Place(Vector2(0.5f, 0.5f), Vector2(0, -30), Vector2(1200, 620));
    ui::AddImage(card, kCreatives[0].color, "rounded");
    ad_ = card->AddComponent<Button>();
    // The lambda captures nothing and looks the network up at each tap, so it holds no pointer
    // that could outlive its target.
    ad_->onClick.AddListener([] { AdNetworkHost::Network().ClickPlaying(); });
    // Sync finds this object, the tagline, the progress fill and the banner words by name, so
    // renaming one here means changing its Find call there too.
    GameObject* headline = Child(e, card, "AdHeadline");
    headline->GetComponent<RectTransform>()->Place(Vector2(0.5f, 0.5f), Vector2(0, 90), Vector2(1100, 140));
    ui::AddText(headline, kCreatives[0].headline, 96, TextAnchor::MiddleCenter, Color::white(), true);
    GameObject* tagline = Child(e, card, "AdTagline");
    tagline->GetComponent<RectTransform>()->Place(Vector2(0.5f, 0.5f), Vector2(0, -60), Vector2(1100, 120));
    ui::AddText(tagline, kCreatives[0].tagline, 44, TextAnchor::MiddleCenter, Color(1, 1, 1, 0.9f), false);

    GameObject* title = Child(e, screen, "AdTitle");
    title->GetComponent<RectTransform>()->Place(Vector2(0, 1), Vector2(40, -25), Vector2(920, 90));
    title_ = ui::AddText(title, "Advertisement", 34, TextAnchor::MiddleLeft, Color(1, 1, 1, 0.8f), false);

    GameObject* countdown = Child(e, screen, "AdCountdown");
    countdown->GetComponent<RectTransform>()->Place(Vector2(1, 1), Vector2(-440, -25), Vector2(480, 90));
    countdown_ = ui::AddText(countdown, "", 40, TextAnchor::MiddleRight, Color::white(), true);

    GameObject* close = Child(e, screen, "AdClose");
    close->GetComponent<RectTransform>()->Place(Vector2(1, 1), Vector2(-40, -25), Vector2(380, 90));
    ui::AddImage(close, Color(0.92f, 0.92f, 0.92f, 1), "rounded");
    close_ = close->AddComponent<Button>();
    close_->onClick.AddListener([] { AdNetworkHost::Network().ClosePlaying(); });
    GameObject* closeLabel = Child(e, close, "AdCloseLabel");
    closeLabel->GetComponent<RectTransform>()->Stretch(6);
    closeLabel_ = ui::AddText(closeLabel, "Close", 36, TextAnchor::MiddleCenter, Color(0.1f, 0.1f, 0.12f, 1), true);

    GameObject* track = Child(e, screen, "AdProgress");
    track->GetComponent<RectTransform>()->Place(Vector2(0.5f, 0), Vector2(0, 70), Vector2(1600, 14));
    ui::AddImage(track, Color(1, 1, 1, 0.18f), "", false);
    GameObject* bar = Child(e, track, "AdProgressFill");
    // Starts as wide as the track; Sync then moves the right anchor to show progress.
    bar->GetComponent<RectTransform>()->Stretch();
    ui::AddImage(bar, Color(1.0f, 0.78f, 0.2f, 1), "", false);
    screen->SetActive(false);

    // These become later siblings than the ad screen, an order Sync reverses at its end on every
    // run.
    for (int i = 0; i < kStrips; ++i) {
        GameObject* strip = Child(e, root, ("AdBanner" + std::to_string(i)).c_str());
        ui::AddImage(strip, Color(0.97f, 0.96f, 0.92f, 1));
        GameObject* tag = Child(e, strip, "AdBannerTag");
        tag->GetComponent<RectTransform>()->Place(Vector2(0, 1), Vector2(34, -18), Vector2(56, 28));
        ui::AddImage(tag, Color(0.95f, 0.72f, 0.1f, 1), "", false);
        GameObject* tagText = Child(e, tag, "AdBannerTagText");
        tagText->GetComponent<RectTransform>()->Stretch();
        ui::AddText(tagText, "Ad", 22, TextAnchor::MiddleCenter, Color(0.1f, 0.1f, 0.1f, 1), true);
        GameObject* words = Child(e, strip, "AdBannerText");
        words->GetComponent<RectTransform>()->Stretch(8);
        ui::AddText(words, "", 30, TextAnchor::MiddleCenter, Color(0.12f, 0.12f, 0.14f, 1), true);
        strip->SetActive(false);
        strips_[static_cast<std::size_t>(i)] = strip;
    }
}

std::string AdOverlay::CountdownText(bool rewarded, bool finished, double remaining) {
    if (finished) return rewarded ? "Reward earned" : "Ad finished";
    // Rounds up so the count shows 1 until time runs out: 4.2 gives 5 and 0.3 gives 1. The small
    // subtraction absorbs floating-point noise, so 3.0000000001 reads 3, not 4.
    const int seconds = static_cast<int>(std::ceil(remaining - 1e-6));
    return (rewarded ? "Reward in " : "Ad ends in ") + std::to_string(seconds) + " s";
}

std::string AdOverlay::CloseText(bool rewarded, bool finished) {
    // Only an unfinished rewarded ad has something to lose by closing, so only it gets the
    // warning.
    if (rewarded && !finished) return "Skip (no reward)";
    return "Close";
}

// Asks the network rather than the overlay's screen, so keys are held from the moment an ad plays,
// even if Sync has not shown it yet.
bool AdOverlay::TakeKeys() {
    AdNetwork& network = AdNetworkHost::Network();
    if (!network.playing()) return false;
    InputSystem& input = InputSystem::Get();
    // Each check consumes its press, so all of them run: none is left over for the game.
    const bool escape = input.ConsumeButtonPress("Pause");
    const bool padB = input.ConsumeButtonPress("Interact");
    const bool enter = input.ConsumeButtonPress("TutorialNext");
    const bool padA = input.GetKeyDown(KeyCode::Space);
    // The close button is there from the first second (a rewarded ad's says the reward is lost),
    // so the keys close whatever is playing, as a tap on it would.
    if (escape || padB || enter || padA) network.ClosePlaying();
    // Also returned on the call that closes the ad, so the press that closed it does not reach the
    // game.
    return true;
}

void AdOverlay::OnDestroy() {
    InputSystem::Get().RemoveFrontLayer(this);
    // Compared first, so destroying an older overlay does not clear the pointer to a newer one.
    if (current_ == this) current_ = nullptr;
}

void AdOverlay::Update() {
    // Covers an overlay that was added as a component without going through Ensure.
    if (!built_) Build();
    Sync(AdNetworkHost::Network());
}

void AdOverlay::Sync(AdNetwork& network) {
    const auto& playing = network.playing();
    if (GameObject* screen = screen_.Get()) {
        // The screen's active flag follows whether an ad is playing, and SetActive is called only
        // on a change.
        if (screen->activeSelf() != playing.has_value()) screen->SetActive(playing.has_value());
        if (playing) {
            const bool rewarded = IsRewardedFormat(playing->ad->format());
            // Kept in members as well as in the labels, so countdownText() and closeText() need no
            // label to read from.
            countdownShown_ = CountdownText(rewarded, playing->finished, playing->remaining());
            closeShown_ = CloseText(rewarded, playing->finished);
            if (Text* t = countdown_.Get()) t->text = countdownShown_;
            if (Text* t = closeLabel_.Get()) t->text = closeShown_;
            if (Text* t = title_.Get()) t->text = FormatTitle(playing->ad->format());
            const Creative& c = kCreatives[playing->ad->id() % std::size(kCreatives)];
            if (Button* b = ad_.Get()) {
                GameObject* card = b->gameObject();
                if (auto* image = card->GetComponent<Image>()) image->color = c.color;
                if (Transform* h = card->transform()->Find("AdHeadline")) h->gameObject()->GetComponent<Text>()->text = c.headline;
                if (Transform* t = card->transform()->Find("AdTagline")) t->gameObject()->GetComponent<Text>()->text = c.tagline;
            }
            if (Transform* bar = screen->transform()->Find("AdProgress/AdProgressFill")) {
                // An ad of zero length counts as complete, which avoids dividing by zero.
                // Otherwise 7.5 s of 30 gives 0.25, and the fill covers a quarter of the track.
                const float done = playing->length > 0 ? static_cast<float>(playing->elapsed / playing->length) : 1.0f;
                bar->gameObject()->GetComponent<RectTransform>()->anchorMax = Vector2(std::clamp(done, 0.0f, 1.0f), 1);
            }
        } else {
            // Emptied so the text queries do not go on reporting an ad that has ended.
            countdownShown_.clear();
            closeShown_.clear();
        }
    }

    const std::vector<AdPtr> banners = network.VisibleBanners();
    const auto* canvas = gameObject()->GetComponent<Canvas>();
    const Vector2 canvasSize = canvas ? canvas->size() : Vector2(1920, 1080);
    for (int i = 0; i < kStrips; ++i) {
        GameObject* strip = strips_[static_cast<std::size_t>(i)].Get();
        if (!strip) continue;
        // Strip i shows the i-th visible banner; banners past the last strip are not drawn, and
        // spare strips are hidden.
        const bool show = i < static_cast<int>(banners.size());
        if (strip->activeSelf() != show) strip->SetActive(show);
        if (!show) continue;
        const Ad& b = *banners[static_cast<std::size_t>(i)];
        float w = 0, h = 0;
        // Banner sizes are worked out in dp, so the canvas size is divided by kUnitsPerDp going in
        // and the result multiplied by it coming out: 1920 units are about 853 dp, and a 320 dp
        // banner becomes 720 units wide. Only the width is capped to the canvas.
        BannerPixels(b.bannerSize(), canvasSize.x / kUnitsPerDp, canvasSize.y / kUnitsPerDp, w, h);
        const Vector2 size(std::min(w * kUnitsPerDp, canvasSize.x), h * kUnitsPerDp);
        // Bottom centre also serves any position the switch does not name.
        Vector2 anchor(0.5f, 0);
        switch (b.bannerPosition()) {
            case BannerPosition::Top: anchor = Vector2(0.5f, 1); break;
            case BannerPosition::Bottom: anchor = Vector2(0.5f, 0); break;
            case BannerPosition::TopLeft: anchor = Vector2(0, 1); break;
            case BannerPosition::TopRight: anchor = Vector2(1, 1); break;
            case BannerPosition::BottomLeft: anchor = Vector2(0, 0); break;
            case BannerPosition::BottomRight: anchor = Vector2(1, 0); break;
            case BannerPosition::Center: anchor = Vector2(0.5f, 0.5f); break;
        }
        strip->GetComponent<RectTransform>()->Place(anchor, Vector2(0, 0), size);
        if (Transform* words = strip->transform()->Find("AdBannerText"))
            words->gameObject()->GetComponent<Text>()->text = kCreatives[b.id() % std::size(kCreatives)].headline;
    }
    // A banner covers what lies under it, but a full-screen ad covers the banners too.
    if (GameObject* screen = screen_.Get()) screen->transform()->SetAsLastSibling();
}

bool AdOverlay::fullScreenShowing() const {
    const GameObject* s = screen_.Get();
    return s && s->activeSelf();
}

const std::string& AdOverlay::countdownText() const { return countdownShown_; }
const std::string& AdOverlay::closeText() const { return closeShown_; }

int AdOverlay::bannersShowing() const {
    int n = 0;
    for (const auto& s : strips_)
        if (const GameObject* o = s.Get(); o && o->activeSelf()) ++n;
    return n;
}

// The index counts active strips, not array slots: with slots 0 and 2 active, index 1 is slot 2.
// When it returns false the outputs are left untouched.
bool AdOverlay::BannerRect(int index, float& x, float& y, float& width, float& height) const {
    int n = 0;
    for (const auto& s : strips_) {
        const GameObject* o = s.Get();
        if (!o || !o->activeSelf()) continue;
        if (n++ != index) continue;
        const Rect r = o->GetComponent<RectTransform>()->WorldRect();
        x = r.x, y = r.y, width = r.width, height = r.height;
        return true;
    }
    return false;
}

// Set by Build and kept while the screen is hidden, so a non-null button does not mean an ad is
// up.
Button* AdOverlay::closeButton() const { return close_.Get(); }
Button* AdOverlay::adButton() const { return ad_.Get(); }

}  // namespace torvan
