/*
 * Routes a launch from the start-up scene to the menu, by way of the ads question or the rating
 * panel. Start asks the question until Continue has stored an answer; after that it hands over to
 * AlreadyRateUsDoneOrNot, which decides from the stored rating, the stored counter and the
 * per-launch routed flag. The choice handlers change only what is on screen and npaTempValue, and
 * Continue makes the choice last. The routes that leave go through LoadNextSceneLater, whose
 * helper object waits and then calls back LoadNextScene.
 */
#include "game/frontend/AdsPersonlize.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace torvan {
namespace {

// Whether this launch has routed already. A launch is an engine's life, so it lives in one.
struct ConsentLaunch final : EngineSystem {
    explicit ConsentLaunch(Engine&) {}
    bool routed = false;
};

// Needs a current engine; a new engine starts with routed false again.
ConsentLaunch& Launch() { return Engine::Current()->System<ConsentLaunch>(); }

// An empty reference is skipped, so a scene may leave parts of the screen unset.
void Show(const Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.Get()) g->SetActive(shown);
}

Image* ImageOf(const Ref<GameObject>& o) { return o.Get() ? o->GetComponent<Image>() : nullptr; }

// Waits out the scene change on an object of its own, which the screen's hiding leaves running;
// it goes with the start-up scene when the menu replaces it.
class ConsentSceneChange : public Component {
public:
    Routine LoadAfter(float seconds, Ref<AdsPersonlize> screen) {
        co_await WaitForSeconds{seconds};
        // If the screen is gone when the wait ends, no scene is loaded from here.
        if (AdsPersonlize* s = screen.Get()) s->LoadNextScene();
    }
};

}  // namespace

bool AdsPersonlize::mainMenuCallingCounterl() { return Launch().routed; }
void AdsPersonlize::SetMainMenuCallingCounterl(bool value) { Launch().routed = value; }

void AdsPersonlize::Start() {
    // The player may read the page for a while without touching anything.
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    const int policyCheck = PlayerPrefs::GetInt(kPolicyCheckKey, 0);
    Log::Info(std::to_string(policyCheck));
    if (policyCheck != 0) {
        Show(AdPanel, false);
        AlreadyRateUsDoneOrNot();
    } else {
        gameObject()->SetActive(true);
        Show(AdPanel, true);
    }
}

// Nothing is stored yet, so the player can switch between the two choices until Continue.
void AdsPersonlize::PersonalisedadsSet() {
    Show(Unpersonlisedbar, false);
    Show(Personlisedbar, true);
    Show(AcceptText, true);
    Show(DeclineText, false);
    npaTempValue = 0;
    if (Image* bg = ImageOf(continueBg)) bg->color = continueBgGenuineClr;
}

void AdsPersonlize::UnPersonalisedadsSet() {
    Show(Unpersonlisedbar, true);
    Show(Personlisedbar, false);
    Show(AcceptText, false);
    Show(DeclineText, true);
    npaTempValue = 1;
    if (Image* bg = ImageOf(continueBg)) bg->color = Color(1, 0, 0, 1);
}

void AdsPersonlize::Continue() {
    // If neither choice was pressed, the declared default of 1 is stored, which means
    // non-personalised.
    PlayerPrefs::SetInt(kNpaKey, npaTempValue);
    gameObject()->SetActive(false);
    PlayerPrefs::SetInt(kPolicyCheckKey, 1);
    Show(loadingBar, true);
    LoadNextSceneLater();
}

void AdsPersonlize::OnClickPrivacyPolicy() {
    Application::OpenURL(IsThisQuillon ? quillonPrivacyPolicyAddress : otherPrivacyPolicyAddress);
}

void AdsPersonlize::AlreadyRateUsDoneOrNot() {
    if (PlayerPrefs::GetString(RatedKey()) == kRatedValue) {
        Show(loadingBar, true);
        LoadNextSceneLater();
        Log::Info("Iffffff");
    } else if (PlayerPrefs::GetInt(kRateUsCounterKey, 0) == 0) {
        // The first launch after the question takes the counter from 0 to 1 and goes on to the
        // menu; the next one reads 1 and gets the panel.
        PlayerPrefs::SetInt(kRateUsCounterKey, 1);
        // The counter is now 1, so without this flag a second call in the same launch would fall
        // through to the rating panel.
        SetMainMenuCallingCounterl(true);
        Log::Info("Iff");
        LoadNextSceneLater();
    } else if (mainMenuCallingCounterl()) {
        // Routed already in this launch: the menu is on its way.
    } else {
        PlayerPrefs::SetInt(kRateUsCounterKey, PlayerPrefs::GetInt(kRateUsCounterKey, 0) + 1);
        // No scene change starts here: the menu waits until RateUsPanel gets a star.
        Show(rateUsPanel, true);
        SetMainMenuCallingCounterl(true);
        Log::Info("Iffff");
    }
}

void AdsPersonlize::RateUsPanel(int buttonNo) {
    if (buttonNo > 3) {
        PlayerPrefs::SetString(RatedKey(), kRatedValue);
        Show(rateUsPanel, false);
        Show(loadingBar, true);
        LoadNextSceneLater();
        return;
    }
    // A rating of 2 colours the stars at index 0 and 1. Each star present is disabled, coloured or
    // not, so a second tap cannot start another thank-you wait. Nothing is stored, so the next
    // launch asks again.
    for (std::size_t i = 0; i < rateUsSTarBtnz.size(); ++i) {
        Button* star = rateUsSTarBtnz[i].Get();
        if (!star) continue;
        if (static_cast<int>(i) < buttonNo)
            if (Image* image = star->GetComponent<Image>()) {
                image->sprite = yellowStarSprite.sprite;
                image->color = yellowStarSprite.color;
            }
        star->interactable = false;
    }
    Show(thankxForFeedBackText, true);
    StartCoroutine(ThankxForFeedbackOff());
}

// The menu follows a low rating after about 2.5 game seconds: 1.5 of thanks, then the 1 of
// kLoadDelay.
Routine AdsPersonlize::ThankxForFeedbackOff() {
    co_await WaitForSeconds{kThanksTime};
    Show(rateUsPanel, false);
    Show(loadingBar, true);
    LoadNextSceneLater();
}

void AdsPersonlize::LoadNextScene() {
    // The route that only raises the counter has not shown the bar before this point.
    Show(loadingBar, true);
    SceneManager::LoadScene(kMenuScene);
}

void AdsPersonlize::LoadNextSceneLater() {
    auto* change = GameObject::Create("ConsentSceneChange")->AddComponent<ConsentSceneChange>();
    change->StartCoroutine(change->LoadAfter(kLoadDelay, Ref<AdsPersonlize>(this)));
}

}  // namespace torvan
