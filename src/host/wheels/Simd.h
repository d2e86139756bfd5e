#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Floats worked on side by side (GCC / Clang vector extensions): four lanes are one SSE or NEON
// register, eight are one AVX register or two of the others. Every helper gives, lane by lane,
// the bits its scalar namesake in <algorithm> / <cmath> gives, so a loop turned into lanes
// computes exactly what it did before.
namespace host::simd {

using F4 = float __attribute__((vector_size(16)));
using M4 = std::int32_t __attribute__((vector_size(16)));  // lane masks: all bits set or none
// Aligned by hand: without AVX the compiler would give eight lanes only 16-byte alignment, while
// an AVX build of the same code expects 32.
using F8 = float __attribute__((vector_size(32), aligned(32)));
using M8 = std::int32_t __attribute__((vector_size(32), aligned(32)));

// On x86 a hot kernel marked with this is also built for AVX2 (eight lanes in one register, the
// three-operand encoding) and the better build is picked when the program loads; the arithmetic
// and so the bits are the same either way (no fused multiply-add). What it calls must be inlined
// into it to benefit.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__AVX2__)
#define ZORVAN_SIMD_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define ZORVAN_SIMD_KERNEL
#endif
#define ZORVAN_SIMD_INLINE [[gnu::always_inline]] inline

// Eight lanes pass AVX-sized vectors between (inlined) helpers: GCC allows that on any x86, clang
// only when the whole build targets AVX.
#if defined(__clang__) && defined(__x86_64__) && !defined(__AVX__)
#define ZORVAN_SIMD_WIDE 0
#else
#define ZORVAN_SIMD_WIDE 1
#endif

template <class V>
ZORVAN_SIMD_INLINE V Splat(float x) {
    V v;
    for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(float)); ++i)
        v[i] = x;
    return v;
}
template <class V, class M>
ZORVAN_SIMD_INLINE V Select(M mask, V a, V b) {
    return mask ? a : b;
}
// std::min / std::max / std::clamp, NaN cases included.
template <class V>
ZORVAN_SIMD_INLINE V Min(V a, V b) {
    return b < a ? b : a;
}
template <class V>
ZORVAN_SIMD_INLINE V Max(V a, V b) {
    return a < b ? b : a;
}
template <class V>
ZORVAN_SIMD_INLINE V Clamp(V v, V lo, V hi) {
    return v < lo ? lo : (hi < v ? hi : v);
}
template <class V>
ZORVAN_SIMD_INLINE V Abs(V a) {
    using Mask = decltype(a < a);
    return reinterpret_cast<V>(reinterpret_cast<Mask>(a) & 0x7fffffff);
}

// Four lanes natively; wider vectors in halves of four (an AVX build fuses them).
template <class V>
ZORVAN_SIMD_INLINE V Sqrt(V a) {
    if constexpr (sizeof(V) == sizeof(F4)) {
#if defined(__SSE__)
        return __builtin_ia32_sqrtps(a);
#else
        return F4{std::sqrt(a[0]), std::sqrt(a[1]), std::sqrt(a[2]), std::sqrt(a[3])};
#endif
    } else {
        F4 half[sizeof(V) / sizeof(F4)];
        std::memcpy(half, &a, sizeof a);
        for (F4& h : half)
            h = Sqrt(h);
        std::memcpy(&a, half, sizeof a);
        return a;
    }
}

// Whether any lane of a mask is set.
template <class Mask>
ZORVAN_SIMD_INLINE bool Any(Mask mask) {
    M4 half[sizeof(Mask) / sizeof(M4)];
    std::memcpy(half, &mask, sizeof mask);
    M4 all = half[0];
    for (const M4& h : half)
        all |= h;
    return (all[0] | all[1] | all[2] | all[3]) != 0;
}

}  // namespace host::simd
