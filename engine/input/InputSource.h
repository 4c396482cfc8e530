#pragma once

namespace torvan {

class InputFrame;
class TimeState;

/// Something that produces input: the touch overlay, a keyboard, the autopilot, a test script.
/// The input system polls every registered source once per frame, before anything else runs.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Reports what this source holds right now; several sources write into the same frame.
    virtual void Poll(InputFrame& frame, const TimeState& time) = 0;
};

}  // namespace torvan
