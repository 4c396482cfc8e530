#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace torvan {

class GameObject;
class Image;
class Text;

/// The start-up loader: a slideshow with a caption per slide and a bar that fills over
/// `loadingTime`, then, 2 s after the bar is full, the privacy and consent screen.
class FirstTimeLoading : public Component {
public:
    static constexpr const char* kLoadedLine = "All objects have been loaded!";
    /// Seconds from the full bar to the consent screen.
    static constexpr float kHandOffDelay = 2;

    std::vector<Ref<GameObject>> screenshots;
    std::vector<std::string> loadingBarTexts;
    Ref<Text> loadingText;
    Ref<Image> loadingBar;
    Ref<GameObject> privacyPolicyCanvas;
    float loadingTime = 10;

    void Start() override;

private:
    Routine Slideshow();
    Routine BarFill();
    Routine HandOff();
    void HideLoadingScreen();

    float elapsed_ = 0;
};

}  // namespace torvan
