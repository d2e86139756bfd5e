#pragma once

#include <deque>
#include <memory>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/math/Bounds.h"
#include "host/math/Color.h"
#include "host/math/Curve.h"
#include "host/math/Vector3.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"
#include "host/render/Gradient.h"
#include "host/render/Material.h"

namespace host {

enum class TrailAlignment {
    View,        // the ribbon turns to face the camera
    TransformZ,  // the ribbon faces along the node's forward axis as it was at each point (skid marks)
};
ZORVAN_ENUM(TrailAlignment, View, TransformZ)

// One stored point of a trail.
struct TrailPoint {
    Vector3 position;
    Vector3 normal;            // the node's forward axis when the point was laid (TransformZ)
    double time = 0;           // game time it was laid
    bool breakBefore = false;  // emission paused before this point: no ribbon joins it to the previous
};

// A ribbon left behind a moving node that fades out: a point is laid whenever the node has moved
// MinVertexDistance from the last one, and each point lives Time seconds of game time. Width and
// colour run over a point's age, 0 (just laid) to 1 (about to vanish). Points are kept and aged
// after each frame's updates (Host::LateFrame), with or without a renderer.
class TrailRenderer final : public Component {
public:
    float Time = 5;                  // s a point lives
    float MinVertexDistance = 0.1f;  // m
    float StartWidth = 1;            // m, at age 0
    float EndWidth = 1;              // m, at age 1
    Curve WidthCurve;                // over age; empty: StartWidth..EndWidth
    float WidthMultiplier = 1;       // scales WidthCurve
    host::Color StartColor{1, 1, 1, 1};
    host::Color EndColor{1, 1, 1, 1};
    Gradient ColorGradient;  // over age; empty: StartColor..EndColor
    bool Emitting = true;    // lays new points; old ones fade either way
    TrailAlignment Alignment = TrailAlignment::View;
    AssetRef<Material> MaterialAsset;  // tint and texture (u along the trail, v across)

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(TrailRenderer, Time), ZORVAN_FIELD(TrailRenderer, MinVertexDistance),
                      ZORVAN_FIELD(TrailRenderer, StartWidth), ZORVAN_FIELD(TrailRenderer, EndWidth),
                      ZORVAN_FIELD(TrailRenderer, WidthCurve), ZORVAN_FIELD(TrailRenderer, WidthMultiplier),
                      ZORVAN_FIELD(TrailRenderer, StartColor), ZORVAN_FIELD(TrailRenderer, EndColor),
                      ZORVAN_FIELD(TrailRenderer, ColorGradient), ZORVAN_FIELD(TrailRenderer, Emitting),
                      ZORVAN_FIELD(TrailRenderer, Alignment), ZORVAN_FIELD(TrailRenderer, MaterialAsset)));
    }

    explicit TrailRenderer(Node& node) : Component(node) {}
    ~TrailRenderer() override;
    void OnEnable() override;
    void OnDisable() override;

    // Forgets every point ("clear points"): nothing joins the next point to where the node was.
    void Clear();
    // Lays a point at a world position now, whatever the distance to the last one.
    void AddPosition(const Vector3& position);
    int PositionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const { return points_[static_cast<std::size_t>(index)].position; }
    const std::deque<TrailPoint>& Points() const { return points_; }
    // The points to draw: the stored ones, then, while emitting, the node's current position.
    void RibbonPoints(std::vector<TrailPoint>& out) const;

    // Age of a point laid at `time`, 0..1 of Time.
    float AgeOf(double time) const;
    float WidthAt(float age) const;
    host::Color ColorAt(float age) const;

    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    // Around the points, grown by half the widest width.
    host::Bounds Bounds() const;

    // One step of the trail after the frame's updates: old points go, a new one may be laid.
    void Simulate();

private:
    std::deque<TrailPoint> points_;
    std::shared_ptr<Material> material_;
    Subscription lateFrame_;
    bool registered_ = false;
    bool wasEmitting_ = false;
};

}  // namespace host
