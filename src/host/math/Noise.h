#pragma once

namespace host {

// Smooth 2-D gradient (Perlin) noise in [0, 1]. The same point always gives the same value on
// every run; it is 0.5 on the integer lattice and repeats every 256 units. Non-finite input gives
// 0.5.
float PerlinNoise(float x, float y);

}  // namespace host
