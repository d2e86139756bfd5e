#pragma once

// Layer masks are 32-bit sets of physics layers; layer numbers wrap modulo 32 like a shift count.
struct MaskExtentions {
    static constexpr bool LayerInMask(int mask, int layer) {
        const unsigned bit = static_cast<unsigned>(layer) & 31u;
        return ((static_cast<unsigned>(mask) >> bit) & 1u) != 0;
    }
};
