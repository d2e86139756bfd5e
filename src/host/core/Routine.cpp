/*
 * Passes control between nested coroutines and records what a suspended one waits for. Awaiting a
 * child stores the parent as its continuation and starts the child at once; when the child ends,
 * its final awaiter resumes the parent. The shared state's leaf follows these handovers, and done
 * is set when a routine without a continuation ends.
 */
#include "host/core/Routine.h"

#include "host/core/Host.h"

namespace host {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.state) p.state->leaf = p.continuation;
        return p.continuation;
    }
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    if (child.state) child.state->leaf = handle_;
    return handle_;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    if (!s) return;  // awaited outside a started routine: it simply stays suspended
    s->leaf = h;
    s->wait = wait;
    const Time& t = s->host->GetTime();
    switch (wait) {
        case RoutineWait::GameSeconds:
            s->until = t.NowPrecise() + seconds;
            break;
        case RoutineWait::RealSeconds:
            s->until = t.RealtimePrecise() + seconds;
            break;
        case RoutineWait::Until:
            s->predicate = std::move(predicate);
            break;
        default:
            break;
    }
    // FixedStep is counted in physics steps, the other waits in frames, so this number compares
    // only with the matching counter.
    s->frame = wait == RoutineWait::FixedStep ? t.FixedStepCount() : t.FrameCount();
}

}  // namespace host
