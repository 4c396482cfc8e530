#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "game/menu/MainMenu.h"

namespace torvan {

class Button;
class GameObject;

/// The start-up scene's privacy and consent screen. The first launch asks for personalised or
/// non-personalised ads and stores the answer under "npa" for the ads manager's next start; later
/// launches skip the question, and from the third on a star-rating panel shows until the player
/// gives more than three stars. Every way out loads the menu.
class AdsPersonlize : public Component {
public:
    static constexpr int kMenuScene = 1;
    static constexpr const char* kPolicyCheckKey = "PolicyCheck";
    static constexpr const char* kNpaKey = "npa";
    static constexpr const char* kRateUsCounterKey = "RateUsCounter";
    static constexpr const char* kRatedValue = "Done";
    /// Game seconds from a choice to the scene change.
    static constexpr float kLoadDelay = 1;
    /// Game seconds the thank-you text stays up after a low rating.
    static constexpr float kThanksTime = 1.5f;

    Ref<GameObject> AdPanel;
    Ref<GameObject> Personlisedbar;
    Ref<GameObject> Unpersonlisedbar;
    Ref<GameObject> AcceptText;
    Ref<GameObject> DeclineText;
    Ref<GameObject> continueBg;
    Color continueBgGenuineClr{0.2f, 0.7f, 0.35f, 1};
    Ref<GameObject> loadingBar;
    bool IsThisQuillon = true;
    /// The privacy pages of the two publishers; `IsThisQuillon` picks the first.
    std::string quillonPrivacyPolicyAddress;
    std::string otherPrivacyPolicyAddress;
    Ref<GameObject> rateUsPanel;
    std::vector<Ref<Button>> rateUsSTarBtnz;
    MenuSprite yellowStarSprite{"xp", Color(1, 0.82f, 0.1f, 1)};
    Ref<GameObject> thankxForFeedBackText;
    std::string gameTitle = "TorvanRoad";

    /// The choice on screen: 1 non-personalised, 0 personalised.
    int npaTempValue = 1;
    /// Whether the screen has already routed once since launch (one per engine: a new engine is a
    /// new launch).
    static bool mainMenuCallingCounterl();
    static void SetMainMenuCallingCounterl(bool value);

    void Start() override;

    void PersonalisedadsSet();
    void UnPersonalisedadsSet();
    void Continue();
    void OnClickPrivacyPolicy();
    /// A star button, 1 to 5.
    void RateUsPanel(int buttonNo);
    void AlreadyRateUsDoneOrNot();
    void LoadNextScene();

    /// The key that records a rating above three.
    std::string RatedKey() const { return gameTitle + "RateUs"; }

private:
    Routine ThankxForFeedbackOff();
    // LoadNextScene after `kLoadDelay` game seconds. Run from an object of its own, since the
    // screen hides this component's object on its way out.
    void LoadNextSceneLater();
};

}  // namespace torvan
