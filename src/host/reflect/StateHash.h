#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace host {

class Host;
class Node;

// Stable 64-bit hash of values fed in order (FNV-1a over 64-bit words, then a final mix). The same
// values in the same order give the same hash in every run of one build; floats go in by their bits.
class StateHasher {
public:
    void Add(std::uint64_t word) {
        h_ ^= word;
        h_ *= 0x100000001b3ull;
    }
    void Add(bool v) { Add(static_cast<std::uint64_t>(v ? 0xb1 : 0xb0)); }
    void Add(std::int64_t v) { Add(static_cast<std::uint64_t>(v)); }
    void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
    void Add(std::string_view s) {
        Add(static_cast<std::uint64_t>(s.size()));
        std::uint64_t word = 0;
        int n = 0;
        for (char c : s) {
            word = (word << 8) | static_cast<unsigned char>(c);
            if (++n == 8) {
                Add(word);
                word = 0;
                n = 0;
            }
        }
        if (n) Add(word);
    }
    void Add(const char* s) { Add(std::string_view(s)); }

    std::uint64_t Value() const {
        std::uint64_t x = h_;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ull;
        x ^= x >> 33;
        return x;
    }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// Hash of everything that makes up the host's world: the active scene then the persistent one,
// every node's name, tag, layer, active flag and local pose (exact bits), every component's type,
// enabled flag and authored fields (references by their target's place in the hierarchy), and
// the run-time state of components that declare `void HashState(StateHasher&) const`.
// Unregistered component types contribute their C++ type only.
std::uint64_t StateHash(const Host& host);
// The same over one subtree (references leaving it count as empty).
std::uint64_t StateHash(const Node& root);

}  // namespace host
