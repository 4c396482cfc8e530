#pragma once
#include <memory>
#include <string>
#include <vector>

namespace torvan {

/// A sound asset. Shared between the sources that play it (std::shared_ptr<AudioClip>). The
/// samples are optional: headless runs only need the length; the mixer needs the data.
class AudioClip {
public:
    /// A clip known by its length only.
    AudioClip(std::string name, float lengthSeconds, int frequency = 44100, int channels = 1);
    /// A clip with interleaved samples in -1..1; its length follows from them.
    AudioClip(std::string name, std::vector<float> samples, int frequency, int channels);

    const std::string& name() const { return name_; }
    float length() const { return length_; }  ///< seconds at pitch 1
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    int samples() const;
    const std::vector<float>& data() const { return data_; }
    bool hasData() const { return !data_.empty(); }

private:
    std::string name_;
    float length_;
    int frequency_;
    int channels_;
    std::vector<float> data_;
};

}  // namespace torvan
