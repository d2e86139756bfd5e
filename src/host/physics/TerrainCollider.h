#pragma once

#include <cstdint>
#include <vector>

#include "host/physics/Collider.h"

namespace host {

// A height field over the node's x/z plane: Resolution × Resolution samples spread over Size.x by
// Size.z metres from the node's origin towards +x and +z; sample (x, z) is Heights[z·Resolution
// + x], a fraction of Size.y. Static geometry only. After editing Heights in place call
// MarkChanged() (SetHeights does) so the shape is rebuilt.
class TerrainCollider final : public Collider {
public:
    int Resolution = 0;          // samples per side, at least 2 to collide
    Vector3 Size{100, 10, 100};  // m
    std::vector<float> Heights;  // 0..1 of Size.y, row by row along +z

    static constexpr auto Fields() {
        return std::tuple_cat(Collider::Fields(), FieldList(ZORVAN_FIELD(TerrainCollider, Resolution),
                                                            ZORVAN_FIELD(TerrainCollider, Size),
                                                            ZORVAN_FIELD(TerrainCollider, Heights)));
    }

    explicit TerrainCollider(Node& node) : Collider(node) {}

    void SetHeights(int resolution, const Vector3& size, std::vector<float> heights);
    std::uint64_t Revision() const { return revision_; }
    void MarkChanged() { ++revision_; }
    // Height in metres above the node at a point of the node's x/z plane (bilinear, clamped to the edges).
    float SampleHeight(float x, float z) const;

    ColliderShape ShapeType() const override { return ColliderShape::Terrain; }
    Bounds LocalBounds() const override;

private:
    std::uint64_t revision_ = 0;
};

}  // namespace host
