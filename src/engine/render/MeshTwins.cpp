#include "engine/render/MeshTwins.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Sizes and a sample of the points: enough to tell meshes apart before comparing every byte.
std::uint64_t Key(const host::Mesh& m) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(m.vertices.size());
    mix(m.normals.size());
    mix(m.uv.size());
    mix(m.triangles.size());
    const std::size_t step = std::max<std::size_t>(1, m.vertices.size() / 64);
    for (std::size_t i = 0; i < m.vertices.size(); i += step) {
        std::uint32_t bits[3];
        std::memcpy(bits, &m.vertices[i], sizeof(bits));
        mix(bits[0]);
        mix(bits[1]);
        mix(bits[2]);
    }
    return h;
}

}  // namespace

bool MeshTwins::StandsIn(Set& set) {
    if (set.standIn && set.standIn->Revision() == set.standInRevision) return true;
    set.standIn.reset();
    for (const Member& m : set.members)
        if (auto mesh = m.mesh.lock(); mesh && mesh->Revision() == m.revision) {
            set.standIn = std::move(mesh);
            set.standInRevision = m.revision;
            return true;
        }
    return false;
}

MeshTwins::Set* MeshTwins::Join(const std::shared_ptr<host::Mesh>& mesh) {
    const std::uint64_t key = Key(*mesh);
    for (auto [it, end] = byKey_.equal_range(key); it != end; ++it) {
        Set& set = *it->second;
        if (!StandsIn(set) || !host::SameGeometry(*set.standIn, *mesh)) continue;
        set.members.push_back({mesh, mesh->Revision()});
        return &set;
    }
    Set& set = sets_.emplace_back();
    set.key = key;
    set.members.push_back({mesh, mesh->Revision()});
    set.standIn = mesh;
    set.standInRevision = mesh->Revision();
    byKey_.emplace(key, &set);
    return &set;
}

std::shared_ptr<host::Mesh> MeshTwins::Drawn(const std::shared_ptr<host::Mesh>& mesh) {
    auto [it, added] = entries_.try_emplace(mesh.get());
    Entry& e = it->second;
    if (!added && e.owner.lock() != mesh) {  // a new mesh where a freed one was
        e = Entry{};
        added = true;
    }
    if (added) {
        e.owner = mesh;
        e.revision = mesh->Revision();
        e.set = Join(mesh);
    } else if (e.set && mesh->Revision() != e.revision) {
        e.set = nullptr;  // changed since it joined: drawn as itself from now on
    }
    if (!e.set || !StandsIn(*e.set)) return mesh;
    return e.set->standIn;
}

void MeshTwins::Sweep() {
    std::erase_if(entries_, [](const auto& e) { return e.second.owner.expired(); });
    for (Set& set : sets_) {
        std::erase_if(set.members, [](const Member& m) { return m.mesh.expired(); });
        // Held by nothing but this set: let it go (a twin met later stands in).
        if (set.standIn && set.standIn.use_count() == 1) set.standIn.reset();
    }
}

}  // namespace engine
