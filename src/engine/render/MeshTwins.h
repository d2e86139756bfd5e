#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/mesh/Mesh.h"

namespace engine {

// Meshes that hold the same bytes, drawn as one: a car's copies of its model's meshes (the damage
// controller gives every car its own when it starts) draw as the model's until they are changed,
// so the cars still instance and upload once. A mesh is compared when first met; once its
// revision moves on (a dent) it is drawn as itself for good. Of a set of twins the first one met
// that is still as it was stands for them all.
class MeshTwins {
public:
    // The mesh to draw for `mesh`: its twin standing for it, or itself.
    std::shared_ptr<host::Mesh> Drawn(const std::shared_ptr<host::Mesh>& mesh);
    // Forgets meshes that are gone (every 64 frames with the renderer's other caches).
    void Sweep();
    std::size_t Sets() const { return sets_.size(); }

private:
    struct Member {
        std::weak_ptr<host::Mesh> mesh;
        std::uint64_t revision = 0;
    };
    struct Set {
        std::uint64_t key = 0;
        std::vector<Member> members;
        std::shared_ptr<host::Mesh> standIn;  // a member as it was when it joined
        std::uint64_t standInRevision = 0;
    };
    struct Entry {
        std::weak_ptr<host::Mesh> owner;
        std::uint64_t revision = 0;
        Set* set = nullptr;  // none: drawn as itself
    };
    Set* Join(const std::shared_ptr<host::Mesh>& mesh);
    static bool StandsIn(Set& set);

    std::unordered_map<const host::Mesh*, Entry> entries_;
    std::unordered_multimap<std::uint64_t, Set*> byKey_;
    std::deque<Set> sets_;
};

}  // namespace engine
