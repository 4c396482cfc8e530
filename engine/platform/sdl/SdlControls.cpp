/*
 * Connects keyboard, mouse and gamepad to the engine's input and draws the panel that lists their
 * bindings. SDL events reach the sinks through the window, and each sink serves the input source
 * it was built on. The keyboard source also holds the flag that shows the panel, so the gamepad's
 * toggle and the drawing share one state. Construction goes from sources to sinks to window
 * registrations, and the destructor works back from the other end, because later pieces refer to
 * earlier ones.
 */
#include "engine/platform/sdl/SdlControls.h"

#include <imgui.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/ControlsReference.h"
#include "engine/input/GamepadInputSource.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyboardMouseInputSource.h"
#include "engine/platform/sdl/FrameStatsOverlay.h"
#include "engine/platform/sdl/SdlGamepadSink.h"
#include "engine/platform/sdl/SdlKeyboardMouseSink.h"
#include "engine/platform/sdl/Window.h"
#include "engine/ui/imgui/ImGuiFonts.h"

namespace torvan {

SdlControls::SdlControls(Engine& engine, Window& window) : engine_(engine), window_(window) {
    InputSystem& input = engine.System<InputSystem>();
    keyboardMouse_ = &input.CreateSource<KeyboardMouseInputSource>();
    gamepad_ = &input.CreateSource<GamepadInputSource>();
    KeyboardMouseInputSource* keys = keyboardMouse_;
    // Flips the flag that DrawOverlay reads. It captures the keyboard source itself, so that
    // source must outlive any call to it.
    gamepad_->onToggleOverlay = [keys] {
        keys->SetKeyBindingsOverlayVisible(!keys->KeyBindingsOverlayVisible());
    };

    keyboardMouseSink_ = std::make_unique<SdlKeyboardMouseSink>(*keyboardMouse_);
    keyboardMouseSink_->ConnectToSdl();
    gamepadSink_ = std::make_unique<SdlGamepadSink>(*gamepad_);
    gamepadSink_->ConnectToSdl();
    window.AddEventSink(keyboardMouseSink_.get(), SdlEventPriority::kGameInput);
    window.AddEventSink(gamepadSink_.get(), SdlEventPriority::kGameInput);
    overlayId_ = window.AddOverlay(OverlayOrder::kDebug, [this] { DrawOverlay(); });
    frameStats_ = std::make_unique<FrameStatsOverlay>(engine, window, *keyboardMouse_);
    startedAtMs_ = SDL_GetTicks64();
}

SdlControls::~SdlControls() {
    // The frame-time overlay was built on the window and the keyboard source, so it goes first.
    frameStats_.reset();
    window_.RemoveOverlay(overlayId_);
    // The window was given raw pointers to the sinks, so they are unregistered before they are
    // freed; the sources go last because the sinks refer to them.
    window_.RemoveEventSink(keyboardMouseSink_.get());
    window_.RemoveEventSink(gamepadSink_.get());
    keyboardMouseSink_.reset();
    gamepadSink_.reset();
    InputSystem& input = engine_.System<InputSystem>();
    input.RemoveSource(keyboardMouse_);
    input.RemoveSource(gamepad_);
}

void SdlControls::DrawOverlay() {
    const ImGuiIO& io = ImGui::GetIO();
    ImFont* font = ImGuiFonts::Main();
    const float baked = ImGuiFonts::BakedPixels();
    const auto& keys = *keyboardMouse_;

    if (!keys.KeyBindingsOverlayVisible()) {
        // The hint's time runs from construction and is not restarted, so closing the panel after
        // kHintSeconds brings no hint back. Dividing by 1000.0 keeps fractions: 1500 ms is 1.5 s.
        const double shown = (SDL_GetTicks64() - startedAtMs_) / 1000.0;
        if (shown >= kHintSeconds) return;
        const std::string hint = keys.bindings().KeysLabel(InputAction::ToggleKeyBindings) + "  Controls";
        const float size = ImGuiFonts::ScaledSize(28);
        // At a size of 28 the text starts 22.4 from the left and 50.4 above the bottom, which
        // leaves 22.4 beneath it too.
        const ImVec2 at(size * 0.8f, io.DisplaySize.y - size * 1.8f);
        ImDrawList* draw = ImGui::GetForegroundDrawList();
        draw->AddText(font, size, ImVec2(at.x + 2, at.y + 2), IM_COL32(0, 0, 0, 160), hint.c_str());
        draw->AddText(font, size, at, IM_COL32(255, 255, 255, 220), hint.c_str());
        return;
    }

    // Dressed like the game's own panels: a near-black rounded card, the orange accent for its
    // title and section names, and white text, so it reads over any sky.
    const float px = ImGuiFonts::ScaledSize(24);
    const ImVec4 accent(0.95f, 0.65f, 0.15f, 1.0f), text(1, 1, 1, 1), dim(0.78f, 0.78f, 0.8f, 1);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // Four style variables and six colours are pushed from here, and the counts popped at the end
    // must change with them.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, px * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px, px * 0.8f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(px * 0.5f, px * 0.15f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.08f, 0.08f, 0.1f, 0.94f));
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    ImGui::PushStyleColor(ImGuiCol_TableRowBgAlt, ImVec4(1, 1, 1, 0.05f));
    ImGui::PushStyleColor(ImGuiCol_TableRowBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_TableHeaderBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Separator, ImVec4(accent.x, accent.y, accent.z, 0.6f));
    // It only informs: clicks go through to the game and the UI underneath.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (font) ImGui::PushFont(font);
    if (ImGui::Begin("Controls", nullptr, flags)) {
        // The window's font scale multiplies the baked size: baked at 48, a title of 36 needs
        // 0.75. A baked size of zero would divide by zero, so the scale is then left alone.
        if (baked > 0) ImGui::SetWindowFontScale(ImGuiFonts::ScaledSize(36) / baked);
        ImGui::TextColored(accent, "Controls");
        if (baked > 0) ImGui::SetWindowFontScale(px / baked);
        ImGui::Separator();
        if (ImGui::BeginTable("bindings", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            ImGui::TableSetupColumn("");
            ImGui::TableSetupColumn("Keyboard and mouse");
            ImGui::TableSetupColumn("Gamepad");
            ImGui::PushStyleColor(ImGuiCol_Text, dim);
            ImGui::TableHeadersRow();
            ImGui::PopStyleColor();
            std::string section;
            for (const ControlsRow& row : ControlsReference(keys.bindings())) {
                // A title is printed when the section differs from the previous row's, so rows of
                // one section must be adjacent: A, A, B gives two titles, but A, B, A gives three.
                if (row.section != section) {
                    section = row.section;
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    ImGui::TextColored(accent, "%s", section.c_str());
                }
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(row.action.c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(row.keyboard.c_str());
                ImGui::TableNextColumn();
                ImGui::TextColored(dim, "%s", row.gamepad.c_str());
            }
            ImGui::EndTable();
        }
    }
    // End is due even when Begin returns false, unlike EndTable, which may only follow a
    // BeginTable that returned true.
    ImGui::End();
    if (font) ImGui::PopFont();
    ImGui::PopStyleColor(6);
    ImGui::PopStyleVar(4);
}

}  // namespace torvan
