#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace host {

class Host;
struct RoutineState;

// Names one running routine; stopping an ended or stopped routine does nothing.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// A routine spanning frames: a C++20 coroutine that co_awaits NextFrame(), WaitSeconds(s),
// WaitRealSeconds(s), EndOfFrame(), NextFixedStep(), WaitUntil(pred) or another Routine (which
// then runs to its end first). Start one with Component::StartRoutine.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    // Awaiting a routine from another one runs it as part of the caller.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

enum class RoutineWait { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, FixedStep, Until };

// Scheduler entry of one started routine (owned by the host).
struct RoutineState {
    std::uint64_t id = 0;
    Host* host = nullptr;
    const void* owner = nullptr;  // the component that started it
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // the innermost routine waiting
    RoutineWait wait = RoutineWait::None;
    double until = 0;
    std::int64_t frame = 0;  // NextFrame: resume in frames after this one
    std::function<bool()> predicate;
    bool done = false;
    bool stopped = false;
    bool running = false;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame, after that frame's updates.
inline detail::WaitAwaiter NextFrame() {
    return {RoutineWait::NextFrame, 0, {}};
}
// Resumes after the given game time (scaled by the time scale) has passed.
inline detail::WaitAwaiter WaitSeconds(float seconds) {
    return {RoutineWait::GameSeconds, seconds, {}};
}
// Resumes after the given unscaled time has passed.
inline detail::WaitAwaiter WaitRealSeconds(float seconds) {
    return {RoutineWait::RealSeconds, seconds, {}};
}
// Resumes at the end of the current frame, after drawing.
inline detail::WaitAwaiter EndOfFrame() {
    return {RoutineWait::EndOfFrame, 0, {}};
}
// Resumes after the next physics step.
inline detail::WaitAwaiter NextFixedStep() {
    return {RoutineWait::FixedStep, 0, {}};
}
// Resumes in the first frame (after updates) in which the predicate holds.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {RoutineWait::Until, 0, std::move(predicate)};
}

}  // namespace host
