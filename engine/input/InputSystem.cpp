#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace torvan {

InputSystem::InputSystem(Engine& engine) : engine_(engine) {}

InputSystem::~InputSystem() = default;

InputSystem& InputSystem::Get() {
    Engine* e = Engine::Current();
    assert(e && "input needs an engine");
    return e->System<InputSystem>();
}

void InputSystem::NoteActivity(InputDevice device) {
    if (Engine* e = Engine::Current()) e->System<InputSystem>().NoteDevice(device);
}

void InputSystem::AddSource(InputSource* source) {
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
        sources_.push_back(source);
    }
}

void InputSystem::RemoveSource(InputSource* source) {
    std::erase(sources_, source);
    std::erase_if(owned_, [source](const std::unique_ptr<InputSource>& s) { return s.get() == source; });
}

void InputSystem::BeginFrame() {
    // The two frames trade places, so each keeps the names it has seen and steady input
    // allocates nothing.
    std::swap(previous_, frame_);
    frame_.Reset();
    const InputFrame& previous = previous_;
    // A source may add or remove sources while polling; those changes apply from next frame.
    polling_.assign(sources_.begin(), sources_.end());  // kept between frames: no allocation
    for (InputSource* s : polling_) {
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->Poll(frame_, engine_.time());
    }

    buttonsDown_.clear();
    buttonsUp_.clear();
    frame_.ForEachButton([&](const std::string& b) {
        if (!previous.button(b) || frame_.buttonTapped(b)) buttonsDown_.insert(b);
    });
    previous.ForEachButton([&](const std::string& b) {
        if (!frame_.button(b)) buttonsUp_.insert(b);
    });
    keysDown_ = (frame_.keys() & ~previous.keys()) | frame_.keyTaps();
    keysUp_ = previous.keys() & ~frame_.keys();
    uiPresses_ = frame_.uiPresses();

    // The frame itself stays whole, so what is held under a layer does not read as pressed
    // anew the frame it goes.
    taken_ = false;
    for (std::size_t i = 0; i < layers_.size() && !taken_; ++i) {
        FrontLayer run = layers_[i].run;  // a layer may add or remove layers
        if (run && run()) taken_ = true;
    }
    if (taken_) {
        buttonsDown_.clear();
        buttonsUp_.clear();
        keysDown_.reset();
        keysUp_.reset();
        uiPresses_.clear();
    }
}

void InputSystem::AddFrontLayer(const void* owner, FrontLayer layer) {
    RemoveFrontLayer(owner);
    layers_.push_back({owner, std::move(layer)});
}

void InputSystem::RemoveFrontLayer(const void* owner) {
    std::erase_if(layers_, [owner](const Layer& l) { return l.owner == owner; });
}

bool InputSystem::ConsumeButtonPress(std::string_view name) {
    auto it = uiPresses_.find(name);
    if (it == uiPresses_.end()) return false;
    uiPresses_.erase(it);
    return true;
}

}  // namespace torvan
