#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace torvan {

/// A sound asset. Shared between the sources that play it (std::shared_ptr<AudioClip>). The
/// samples are optional: headless runs only need the length; the mixer needs the data.
class AudioClip {
public:
    /// Makes a clip's interleaved samples, in -1..1.
    using Synthesis = std::function<std::vector<float>()>;

    /// A clip known by its length only.
    AudioClip(std::string name, float lengthSeconds, int frequency = 44100, int channels = 1);
    /// A clip with interleaved samples in -1..1; its length follows from them.
    AudioClip(std::string name, std::vector<float> samples, int frequency, int channels);
    /// A clip of `frames` sample frames whose samples `make` works out the first time they are
    /// read, from whichever thread reads them first. Output of another length is cut or padded
    /// with silence to fit, so the length given here holds.
    AudioClip(std::string name, int frames, int frequency, int channels, Synthesis make);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    float length() const { return length_; }  ///< seconds at pitch 1
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    int samples() const;
    /// The samples, made now if they are made on demand and this is the first read.
    const std::vector<float>& data() const;
    /// Whether the clip has samples to play (made already or on demand).
    bool hasData() const { return frames_ > 0; }
    /// Whether the samples exist yet (always, unless they are made on demand and unread).
    bool samplesMade() const { return ready_.load(std::memory_order_acquire); }

private:
    std::string name_;
    float length_;
    int frequency_;
    int channels_;
    int frames_ = 0;  // of samples held or to be made
    // Only touched inside the once-call, which orders it against every reader.
    mutable Synthesis make_;
    bool onDemand_ = false;
    mutable std::once_flag made_;
    mutable std::vector<float> data_;
    mutable std::atomic<bool> ready_{true};
};

}  // namespace torvan
