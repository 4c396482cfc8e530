// The window's event handling without a window: hand-made SDL events through the sink chain and
// into the engine, so it runs with no display or GPU.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/sdl/SdlEventChain.h"
#include "engine/platform/sdl/Window.h"

using namespace torvan;

namespace {

SDL_Event Event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e = Event(SDL_WINDOWEVENT);
    e.window.event = what;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e = Event(type);
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Writes its name into a shared log and consumes what `consume` says.
class Recorder : public SdlEventSink {
public:
    Recorder(std::string name, std::vector<std::string>& log,
             std::function<bool(const SDL_Event&)> consume = {})
        : name_(std::move(name)), log_(log), consume_(std::move(consume)) {}
    bool OnSdlEvent(const SDL_Event& e) override {
        log_.push_back(name_);
        if (onEvent) onEvent();
        return consume_ && consume_(e);
    }
    std::function<void()> onEvent;

private:
    std::string name_;
    std::vector<std::string>& log_;
    std::function<bool(const SDL_Event&)> consume_;
};

bool IsClick(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONDOWN; }

TEST(SdlEventChainTest, AClickTheUiTakesNeverReachesTheGameControls) {
    std::vector<std::string> log;
    Recorder game("game", log), ui("ui", log, IsClick), controls("controls", log);
    SdlEventChain chain;
    // Added out of order on purpose: priority decides, not registration.
    chain.Add(&game, SdlEventPriority::kGameInput);
    chain.Add(&controls, SdlEventPriority::kOnScreenControls);
    chain.Add(&ui, SdlEventPriority::kUi);

    EXPECT_TRUE(chain.Dispatch(Event(SDL_MOUSEBUTTONDOWN)));
    EXPECT_EQ(log, (std::vector<std::string>{"ui"}));

    log.clear();
    EXPECT_FALSE(chain.Dispatch(Event(SDL_KEYDOWN)));
    EXPECT_EQ(log, (std::vector<std::string>{"ui", "controls", "game"}));
}

TEST(SdlEventChainTest, WindowEventsReachEverySinkEvenOnceConsumed) {
    // An input source must hear of focus loss to let go of held keys, whatever the UI does with it.
    std::vector<std::string> log;
    Recorder ui("ui", log, [](const SDL_Event&) { return true; }), game("game", log);
    SdlEventChain chain;
    chain.Add(&ui, SdlEventPriority::kUi);
    chain.Add(&game, SdlEventPriority::kGameInput);
    for (Uint32 type : {Uint32(SDL_WINDOWEVENT), Uint32(SDL_QUIT)}) {
        log.clear();
        EXPECT_TRUE(chain.Dispatch(Event(type)));
        EXPECT_EQ(log, (std::vector<std::string>{"ui", "game"})) << type;
    }
}

TEST(SdlEventChainTest, SinksChangedFromInsideAHandlerCountFromTheNextEvent) {
    std::vector<std::string> log;
    SdlEventChain chain;
    Recorder first("first", log), second("second", log), late("late", log), moved("moved", log);
    chain.Add(&first, 10);
    chain.Add(&second, 20);
    chain.Add(&moved, 30);
    // The first sink removes the second, adds a newcomer ahead of everyone, and moves the last.
    first.onEvent = [&] {
        chain.Remove(&second);
        chain.Add(&late, 5);
        chain.Add(&moved, 1);
    };
    chain.Dispatch(Event(SDL_KEYDOWN));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "moved"})) << "a removed sink hears nothing more";

    first.onEvent = nullptr;
    log.clear();
    chain.Dispatch(Event(SDL_KEYDOWN));
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "late", "first"}));
    EXPECT_EQ(chain.size(), 3);

    // A sink that removes itself mid-walk (a panel closing on its own click) is safe too.
    moved.onEvent = [&] { chain.Remove(&moved); };
    log.clear();
    chain.Dispatch(Event(SDL_KEYDOWN));
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "late", "first"}));
    EXPECT_EQ(chain.size(), 2);
}

TEST(WindowEventsTest, FullscreenKeys) {
    struct Case {
        const char* name;
        SDL_Event event;
        bool toggles;
    } cases[] = {
        {"F11", Key(SDL_KEYDOWN, SDLK_F11), true},
        {"F11 held", Key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, true), true},  // swallowed, toggles only once
        {"F11 released", Key(SDL_KEYUP, SDLK_F11), false},
        {"Alt+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), true},
        {"AltGr+keypad Enter", Key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT), true},
        {"Enter", Key(SDL_KEYDOWN, SDLK_RETURN), false},
        {"Ctrl+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LCTRL), false},
        {"Alt+F", Key(SDL_KEYDOWN, SDLK_f, KMOD_LALT), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Window::IsFullscreenToggle(c.event), c.toggles) << c.name;
}

// Counts what the application callbacks tell a component.
class AppListener : public Component {
public:
    std::vector<bool> focus;
    int quits = 0;
    void OnApplicationFocus(bool hasFocus) override { focus.push_back(hasFocus); }
    void OnApplicationQuit() override { ++quits; }
};

TEST(WindowEventsTest, FocusAndClosingReachTheGameOnce) {
    Engine engine;
    AppListener* app = nullptr;
    engine.CreateScene("App",
                       [&](Scene& s) { app = s.CreateGameObject("App")->AddComponent<AppListener>(); });

    EXPECT_TRUE(Window::ApplyToEngine(engine, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
    EXPECT_TRUE(Window::ApplyToEngine(engine, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
    EXPECT_TRUE(Window::ApplyToEngine(engine, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)));
    EXPECT_EQ(app->focus, (std::vector<bool>{false, true})) << "a repeated focus loss is not news";

    EXPECT_FALSE(Window::ApplyToEngine(engine, WindowEvent(SDL_WINDOWEVENT_MOVED)));
    EXPECT_FALSE(engine.quitRequested());

    // Closing the last window sends both a close and a quit; the game quits once.
    EXPECT_TRUE(Window::ApplyToEngine(engine, WindowEvent(SDL_WINDOWEVENT_CLOSE)));
    EXPECT_TRUE(Window::ApplyToEngine(engine, Event(SDL_QUIT)));
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(app->quits, 1);
}

}  // namespace
