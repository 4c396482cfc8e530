#pragma once

namespace torvan {

class InputFrame;

/// Implemented by touch controls: each poll, an enabled control writes what it holds (stick
/// axes, a held button, pedals) into the frame through the UI's input source.
class IOnScreenControl {
public:
    virtual void WriteInput(InputFrame& frame) = 0;

protected:
    ~IOnScreenControl() = default;
};

}  // namespace torvan
