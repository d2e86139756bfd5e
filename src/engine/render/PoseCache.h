#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Node.h"
#include "host/math/Matrix4x4.h"

namespace host {
class PoseSource;
}

namespace engine {

// The world matrices nodes are drawn with in one frame: a node whose components include a
// host::PoseSource that reports an interpolated pose is drawn there, and its descendants follow;
// every other node is drawn at its own pose. Entries live across frames, indexed by the node's
// object slot: which components are pose sources is looked up again only when the node's
// components change, and a node drawn at its own pose reads the node's cached matrix.
class PoseCache {
public:
    void Begin(float alpha) {
        alpha_ = alpha;
        ++frame_;
    }
    const host::Matrix4x4& WorldMatrix(const host::Node& node);
    // True when the node (or an ancestor) is drawn somewhere other than its own pose.
    bool Interpolated(const host::Node& node) { return Get(node).moved; }

private:
    struct Entry {
        std::uint32_t generation = 0;  // the slot's owner; 0: none yet
        std::uint32_t componentsRevision = 0;
        std::uint64_t frame = 0;  // the frame `moved` and `matrix` were worked out in
        std::vector<const host::PoseSource*> sources;
        host::Matrix4x4 matrix;  // the drawn pose when moved
        bool moved = false;
    };
    Entry& Get(const host::Node& node);

    std::vector<Entry> entries_;
    std::uint64_t frame_ = 0;
    float alpha_ = 0;
};

}  // namespace engine
