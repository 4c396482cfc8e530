/*
 * Holds a sound as a bare length, as samples given up front, or as a recipe run on the first read.
 * A recipe clip's frame count and length are fixed at construction, so asking for them makes no
 * samples. Rate and channel count are clamped to at least 1, which keeps the divisions here
 * defined.
 */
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
    // Integer division leaves a trailing partial frame uncounted: 7 stereo samples make 3 frames.
    frames_ = static_cast<int>(data_.size() / channels_);
    length_ = static_cast<float>(static_cast<double>(frames_) / frequency_);
}

// Relies on the members' declaration order: frames_ tests `make` before make_ takes it over, and
// onDemand_ then tests make_. An empty recipe gives a clip of 0 frames that counts as ready.
AudioClip::AudioClip(std::string name, int frames, int frequency, int channels, Synthesis make)
    : name_(std::move(name)),
      length_(0),
      frequency_(std::max(1, frequency)),
      channels_(std::max(1, channels)),
      frames_(make ? std::max(0, frames) : 0),
      make_(std::move(make)),
      onDemand_(static_cast<bool>(make_)),
      ready_(!onDemand_) {
    length_ = static_cast<float>(static_cast<double>(frames_) / frequency_);
}

int AudioClip::samples() const {
    if (hasData()) return frames_;
    return static_cast<int>(std::lround(static_cast<double>(length_) * frequency_));
}

const std::vector<float>& AudioClip::data() const {
    if (onDemand_) {
        // Other readers block here until the recipe has run. If it throws, the next read tries
        // again.
        std::call_once(made_, [this] {
            std::vector<float> samples = make_();
            samples.resize(static_cast<std::size_t>(frames_) * channels_, 0.0f);
            data_ = std::move(samples);
            make_ = nullptr;  // whatever the recipe holds is no longer needed
            ready_.store(true, std::memory_order_release);
        });
    }
    return data_;
}

}  // namespace torvan
