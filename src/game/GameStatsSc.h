#pragma once

#include <array>

#include "host/core/Component.h"
#include "host/core/Host.h"

// The two car selections, carried from the menu into the driving scenes. Process-wide state that
// is never stored: it lives in the host's statics, so each host (and each test) starts at car 1 /
// car 1.
class GameStatsSc : public host::Component {
public:
    static constexpr int CarCount = 61;

    struct Flags {
        std::array<bool, CarCount> car{};   // first selection: car[n - 1] is carN
        std::array<bool, CarCount> ccar{};  // second selection: ccar[n - 1] is ccarN
        bool chosen = false;                // a menu has set them: its cars are the scene's
        Flags() { car[0] = ccar[0] = true; }
    };

    explicit GameStatsSc(host::Node& node) : Component(node) {}

    static Flags& Selection(host::Host& host) { return host.Statics<Flags>(); }
    // carN and ccarN, n in 1..61 (false outside).
    static bool car(host::Host& host, int n) { return InRange(n) && Selection(host).car[n - 1]; }
    static bool ccar(host::Host& host, int n) { return InRange(n) && Selection(host).ccar[n - 1]; }

    static bool InRange(int n) { return n >= 1 && n <= CarCount; }
};
