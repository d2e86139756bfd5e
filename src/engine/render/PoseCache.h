#pragma once

#include <unordered_map>

#include "host/core/Node.h"
#include "host/math/Matrix4x4.h"

namespace engine {

// The world matrices nodes are drawn with in one frame: a node whose components include a
// host::PoseSource that reports an interpolated pose is drawn there, and its descendants follow;
// every other node is drawn at its own pose. Filled on demand, emptied by Begin.
class PoseCache {
public:
    void Begin(float alpha) {
        alpha_ = alpha;
        entries_.clear();
    }
    const host::Matrix4x4& WorldMatrix(const host::Node& node) { return Get(node).matrix; }
    // True when the node (or an ancestor) is drawn somewhere other than its own pose.
    bool Interpolated(const host::Node& node) { return Get(node).moved; }

private:
    struct Entry {
        host::Matrix4x4 matrix;
        bool moved = false;
    };
    const Entry& Get(const host::Node& node);

    std::unordered_map<const host::Node*, Entry> entries_;
    float alpha_ = 0;
};

}  // namespace engine
