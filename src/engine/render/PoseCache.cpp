#include "engine/render/PoseCache.h"

#include "host/physics/PoseSource.h"

namespace engine {

const PoseCache::Entry& PoseCache::Get(const host::Node& node) {
    if (auto it = entries_.find(&node); it != entries_.end()) return it->second;
    Entry e;
    bool found = false;
    for (std::size_t i = 0; i < node.ComponentCount() && !found; ++i) {
        const auto* source = dynamic_cast<const host::PoseSource*>(&node.GetComponentAt(i));
        host::Vector3 p;
        host::Quaternion q;
        if (source && source->InterpolatedPose(alpha_, p, q)) {
            e.matrix = host::Matrix4x4::TRS(p, q, node.LossyScale());
            e.moved = found = true;
        }
    }
    if (!found) {
        const Entry* parent = node.Parent() ? &Get(*node.Parent()) : nullptr;
        if (parent && parent->moved) {
            e.matrix = parent->matrix *
                       host::Matrix4x4::TRS(node.LocalPosition(), node.LocalRotation(), node.LocalScale());
            e.moved = true;
        } else {
            e.matrix = node.LocalToWorldMatrix();
        }
    }
    return entries_.emplace(&node, e).first->second;
}

}  // namespace engine
