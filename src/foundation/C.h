#pragma once

namespace Zorvan {

// Unit constants: speeds are simulated in metres per second and converted only for display.
class C {
public:
    static constexpr float MPHMult = 2.2369363f;  // m/s -> mph
    static constexpr float KPHMult = 3.6f;        // m/s -> km/h
};

}  // namespace Zorvan
