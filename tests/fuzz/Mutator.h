#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

// Seeded mutations of JSON text, the faults a careless hand or a hostile one makes: bytes flipped,
// cut or repeated, numbers and strings swapped for extreme ones (NaN, 1e308, "../..", a key that
// names the file itself), deep nesting, pieces of another seed spliced in.
class Mutator {
public:
    // Without `deep`, nesting stays within 64 levels (to look past a known stack-limit fault).
    explicit Mutator(std::uint64_t seed, bool deep = true) : random_(seed), deep_(deep) {}

    std::string Mutate(const std::vector<std::string>& seeds);

private:
    std::size_t Below(std::size_t n) {
        return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random_) : 0;
    }
    void MutateOnce(std::string& text, const std::vector<std::string>& seeds);

    std::mt19937_64 random_;
    bool deep_;
};

}  // namespace fuzz
