#pragma once

#include <functional>
#include <type_traits>

#include "host/core/Event.h"

// Raises an event or calls a callback only when someone listens; the game raises every event
// through here so that a missing subscriber is never an error. The argument types come from the
// event, so `SafeInvoke(OnChangeHealthAction, -5)` converts the int as a direct call would.
struct ActionExtentions {
    static void SafeInvoke(const host::Event<>& action) { action.SafeInvoke(); }
    template <class A>
    static void SafeInvoke(const host::Event<A>& action, std::type_identity_t<A> a) {
        action.SafeInvoke(a);
    }
    template <class A, class B>
    static void SafeInvoke(const host::Event<A, B>& action, std::type_identity_t<A> a,
                           std::type_identity_t<B> b) {
        action.SafeInvoke(a, b);
    }

    static void SafeInvoke(const std::function<void()>& action) {
        if (action) action();
    }
    template <class A>
    static void SafeInvoke(const std::function<void(A)>& action, std::type_identity_t<A> a) {
        if (action) action(a);
    }
    template <class A, class B>
    static void SafeInvoke(const std::function<void(A, B)>& action, std::type_identity_t<A> a,
                           std::type_identity_t<B> b) {
        if (action) action(a, b);
    }
};
