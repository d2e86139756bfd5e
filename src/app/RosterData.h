#pragma once

#include <string>
#include <vector>

#include "host/core/Host.h"

namespace app {

// One roster car as its template describes it.
struct RosterEntry {
    std::string key;                        // template key
    std::string name;                       // the root node's name
    std::string style;                      // the built body's style, "-" without one
    float mass = 0;                         // kg
    float power = 0;                        // kW, the torque curve's peak power with full turbo pressure
    std::string drive;                      // "FWD", "RWD", "AWD"
    std::vector<std::string> bodyProblems;  // what keeps its body from being built as authored
};

// The shipped roster (the "roster" asset) in selection order; empty (logged) when it cannot be read.
std::vector<RosterEntry> ReadRoster(host::Host& host);

}  // namespace app
