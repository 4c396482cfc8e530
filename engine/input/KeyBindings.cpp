/*
 * Keeps a list of keys for each action and answers lookups both ways, from action to keys and from
 * key to action. Bind is the one place that changes the lists, and it keeps two rules the lookups
 * lean on: a key sits in at most one list, and None sits in none. The labels are built from the
 * same lists, so they follow every rebinding.
 */
#include "engine/input/KeyBindings.h"

#include <algorithm>

namespace torvan {

KeyBindings KeyBindings::Defaults() {
    using K = KeyCode;
    using A = InputAction;
    // No key appears twice below, so the order of these calls does not matter; a repeated key
    // would end up with the later action.
    KeyBindings b;
    b.Bind(A::MoveForward, {K::W, K::UpArrow});
    b.Bind(A::MoveBack, {K::S, K::DownArrow});
    b.Bind(A::MoveLeft, {K::A, K::LeftArrow});
    b.Bind(A::MoveRight, {K::D, K::RightArrow});
    b.Bind(A::Fire, {K::Mouse0});
    b.Bind(A::Jump, {K::Space});
    b.Bind(A::Reload, {K::R});
    b.Bind(A::Interact, {K::E});
    b.Bind(A::Drop, {K::G});
    b.Bind(A::EnterExitCar, {K::F});
    b.Bind(A::Pause, {K::P, K::Escape});
    b.Bind(A::Weapon1, {K::Alpha1});
    b.Bind(A::Weapon2, {K::Alpha2});
    b.Bind(A::Weapon3, {K::Alpha3});
    b.Bind(A::Weapon4, {K::Alpha4});
    b.Bind(A::Weapon5, {K::Alpha5});
    b.Bind(A::TutorialNext, {K::Return});
    b.Bind(A::ToggleKeyBindings, {K::F1});
    b.Bind(A::ToggleFrameStats, {K::F3});
    return b;
}

void KeyBindings::Bind(InputAction action, std::vector<KeyCode> keys) {
    const auto slot = static_cast<std::size_t>(action);
    if (slot >= kInputActionCount) return;
    // None stands for no key, so a list holding nothing else leaves the action unbound.
    std::erase(keys, KeyCode::None);
    // The keys leave every list, this action's own included, before the new list is stored; doing
    // it afterwards would strip the keys just bound. For example, binding Jump to R takes R off
    // Reload, which is then unbound by default.
    for (KeyCode key : keys)
        for (auto& other : keys_) std::erase(other, key);
    // A key listed twice would still be one key; keep the first so labels stay tidy.
    std::vector<KeyCode> unique;
    for (KeyCode key : keys)
        if (std::find(unique.begin(), unique.end(), key) == unique.end()) unique.push_back(key);
    keys_[slot] = std::move(unique);
}

const std::vector<KeyCode>& KeyBindings::KeysFor(InputAction action) const {
    // The function returns a reference, so an out-of-range action needs an empty list that
    // outlives the call.
    static const std::vector<KeyCode> kNone;
    const auto slot = static_cast<std::size_t>(action);
    return slot < kInputActionCount ? keys_[slot] : kNone;
}

// Searches the lists in action order. As a key is in one list at most, the first match is the only
// one, and None always gives Count.
InputAction KeyBindings::ActionFor(KeyCode key) const {
    for (std::size_t i = 0; i < kInputActionCount; ++i)
        if (std::find(keys_[i].begin(), keys_[i].end(), key) != keys_[i].end())
            return static_cast<InputAction>(i);
    return InputAction::Count;
}

std::string KeyBindings::KeysLabel(InputAction action) const {
    const auto& keys = KeysFor(action);
    if (keys.empty()) return "unbound";
    std::string out;
    for (KeyCode key : keys) {
        // The separator goes in front of every name but the first, so the default Pause keys read
        // "P / Escape", in the order they were bound.
        if (!out.empty()) out += " / ";
        out += KeyName(key);
    }
    return out;
}

std::string_view KeyBindings::KeyName(KeyCode key) {
    using K = KeyCode;
    // Letters and digits are contiguous in KeyCode, so they come from their offset.
    static constexpr std::string_view kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                    "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                    "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static constexpr std::string_view kFunction[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                     "F7", "F8", "F9", "F10", "F11", "F12"};
    // The tables below match the order of the enum: C is 2 past A and picks kLetters[2].
    // Reordering or inserting codes inside one of these ranges would give wrong names or read past
    // a table's end.
    const auto code = static_cast<int>(key);
    if (key >= K::A && key <= K::Z) return kLetters[code - static_cast<int>(K::A)];
    if (key >= K::Alpha0 && key <= K::Alpha9) return kDigits[code - static_cast<int>(K::Alpha0)];
    if (key >= K::F1 && key <= K::F12) return kFunction[code - static_cast<int>(K::F1)];
    switch (key) {
        case K::Space: return "Space";
        case K::Return: return "Enter";
        case K::Escape: return "Escape";
        case K::Tab: return "Tab";
        case K::Backspace: return "Backspace";
        case K::LeftShift: return "Left Shift";
        case K::RightShift: return "Right Shift";
        case K::LeftControl: return "Left Ctrl";
        case K::RightControl: return "Right Ctrl";
        case K::LeftAlt: return "Left Alt";
        case K::RightAlt: return "Right Alt";
        case K::UpArrow: return "Up arrow";
        case K::DownArrow: return "Down arrow";
        case K::LeftArrow: return "Left arrow";
        case K::RightArrow: return "Right arrow";
        case K::Mouse0: return "Left mouse button";
        case K::Mouse1: return "Right mouse button";
        case K::Mouse2: return "Middle mouse button";
        // None, Count and any code without a name above end here, so the caller always gets
        // printable text.
        default: return "?";
    }
}

}  // namespace torvan
