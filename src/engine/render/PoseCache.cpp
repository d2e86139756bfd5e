/*
 * Works out, at most once per frame and node, whether a node is drawn away from its own pose, and
 * with which matrix. WorldMatrix asks Get, which tries the node's own pose sources and then
 * recurses to the parent. Begin has to open each frame, because its counter is what makes older
 * entries stale.
 */
#include "engine/render/PoseCache.h"

#include "host/physics/PoseSource.h"

namespace engine {

// The result may point into entries_, so it holds only until a later lookup grows the vector.
const host::Matrix4x4& PoseCache::WorldMatrix(const host::Node& node) {
    const Entry& e = Get(node);
    return e.moved ? e.matrix : node.LocalToWorldMatrix();
}

PoseCache::Entry& PoseCache::Get(const host::Node& node) {
    const host::ObjectTable::Handle handle = host::ObjectTable::HandleOf(node);
    if (handle.slot >= entries_.size()) entries_.resize(handle.slot + 1);
    Entry& e = entries_[handle.slot];
    if (e.generation == handle.generation && e.frame == frame_) return e;
    if (e.generation != handle.generation || e.componentsRevision != node.ComponentsRevision()) {
        e.generation = handle.generation;
        e.componentsRevision = node.ComponentsRevision();
        e.sources.clear();
        // Runs again when the slot has a new owner or the components changed, which keeps the raw
        // source pointers current.
        for (std::size_t i = 0; i < node.ComponentCount(); ++i)
            if (const auto* source = dynamic_cast<const host::PoseSource*>(&node.GetComponentAt(i)))
                e.sources.push_back(source);
    }
    e.frame = frame_;
    e.moved = false;
    for (const host::PoseSource* source : e.sources) {
        host::Vector3 p;
        host::Quaternion q;
        // The first source that reports a pose wins, and the parent is then not consulted.
        if (source->InterpolatedPose(alpha_, p, q)) {
            e.matrix = host::Matrix4x4::TRS(p, q, node.LossyScale());
            e.moved = true;
            return e;
        }
    }
    // The parent's entry may move the vector; `e` is looked up again after it.
    if (const host::Node* parent = node.Parent()) {
        const Entry& up = Get(*parent);
        if (up.moved) {
            const host::Matrix4x4 matrix =
                up.matrix *
                host::Matrix4x4::TRS(node.LocalPosition(), node.LocalRotation(), node.LocalScale());
            Entry& self = entries_[handle.slot];
            self.matrix = matrix;
            self.moved = true;
            return self;
        }
    }
    return entries_[handle.slot];
}

}  // namespace engine
