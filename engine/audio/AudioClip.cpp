#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace torvan {

AudioClip::AudioClip(std::string name, float lengthSeconds, int frequency, int channels)
    : name_(std::move(name)),
      length_(std::max(0.0f, lengthSeconds)),
      frequency_(std::max(1, frequency)),
      channels_(std::max(1, channels)) {}

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency, int channels)
    : name_(std::move(name)),
      length_(0),
      frequency_(std::max(1, frequency)),
      channels_(std::max(1, channels)),
      data_(std::move(samples)) {
    length_ = static_cast<float>(static_cast<double>(data_.size() / channels_) / frequency_);
}

int AudioClip::samples() const {
    if (hasData()) return static_cast<int>(data_.size() / channels_);
    return static_cast<int>(std::lround(static_cast<double>(length_) * frequency_));
}

}  // namespace torvan
