#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace torvan {

class AsyncOperation;
class Image;
class Text;

/// Loads `sceneName` asynchronously in place of the running scene once first enabled, and shows
/// how far the load has got on an optional bar and caption. Left disabled in a scene, it waits
/// for whoever enables it.
class LoadingSync : public Component {
public:
    std::string sceneName;
    /// Filled to the load's progress.
    Ref<Image> progressBar;
    /// "Loading... 45%".
    Ref<Text> progressText;

    void Start() override;
    /// The load under way; null before the component started.
    const std::shared_ptr<AsyncOperation>& operation() const { return operation_; }

private:
    Routine Watch();
    void Show(float progress);

    std::shared_ptr<AsyncOperation> operation_;
};

/// The caption for a load `progress` (0..1) of the way through.
std::string LoadingCaption(float progress);

}  // namespace torvan
