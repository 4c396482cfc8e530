#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace torvan {

// Wait objects are plain values: make one once and await it as often as needed.

/// Resume on the next frame, after Update.
struct NextFrame {};
/// Resume once this many seconds of scaled game time have passed (never while time scale is 0).
struct WaitForSeconds {
    float seconds = 0;
};
/// Resume once this many seconds of unscaled real time have passed; runs while paused.
struct WaitForSecondsRealtime {
    float seconds = 0;
};
/// Resume at the end of this frame, after rendering.
struct WaitForEndOfFrame {};
/// Resume after the next physics step.
struct WaitForFixedUpdate {};
/// Resume on the first frame the predicate holds (checked after Update).
struct WaitUntil {
    std::function<bool()> predicate;
};
/// Resume on the first frame the predicate no longer holds.
struct WaitWhile {
    std::function<bool()> predicate;
};

/// Handle of a started routine; stays valid (and harmless to stop) after the routine ends.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Coroutine&) const = default;
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, Realtime, EndOfFrame, FixedUpdate, Until, While, Child, Routine };

/// A timed routine: a coroutine the scheduler resumes at the moment its awaited wait is over.
/// Made by calling a coroutine function; handed to Component::StartCoroutine to run.
class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitSeconds = 0;
        const std::function<bool()>* predicate = nullptr;
        std::coroutine_handle<promise_type> child;
        uint64_t waitRoutine = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame) { return Park(WaitKind::NextFrame); }
        std::suspend_always await_transform(const WaitForSeconds& w) { return Park(WaitKind::Seconds, w.seconds); }
        std::suspend_always await_transform(const WaitForSecondsRealtime& w) {
            return Park(WaitKind::Realtime, w.seconds);
        }
        std::suspend_always await_transform(WaitForEndOfFrame) { return Park(WaitKind::EndOfFrame); }
        std::suspend_always await_transform(WaitForFixedUpdate) { return Park(WaitKind::FixedUpdate); }
        // The wait object outlives the suspension: it is part of the awaiting full-expression
        // or a named value the routine keeps.
        std::suspend_always await_transform(const WaitUntil& w) {
            predicate = &w.predicate;
            return Park(WaitKind::Until);
        }
        std::suspend_always await_transform(const WaitWhile& w) {
            predicate = &w.predicate;
            return Park(WaitKind::While);
        }
        /// Runs a nested routine to its end, then continues.
        std::suspend_always await_transform(Routine&& nested) {
            child = nested.Release();
            return Park(WaitKind::Child);
        }
        /// Waits for an already started routine to end.
        std::suspend_always await_transform(Coroutine started) {
            waitRoutine = started.id;
            return Park(WaitKind::Routine);
        }

    private:
        std::suspend_always Park(WaitKind kind, double seconds = 0) {
            waitKind = kind;
            waitSeconds = seconds;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

}  // namespace torvan
