/*
 * Keeps a time-ordered queue of points behind a moving node and answers what a ribbon through them
 * looks like. While enabled, the trail is listed in the host's RenderRegistry and Simulate runs on
 * LateFrame, dropping expired points at the front before it may lay one at the back. RibbonPoints
 * adds the node's present position to a copy, and Bounds builds on that same list.
 */
#include "host/render/TrailRenderer.h"

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/render/RenderRegistry.h"

namespace host {

// The flag keeps a trail that was never enabled, or is already disabled, from touching the
// registry here.
TrailRenderer::~TrailRenderer() {
    if (registered_) GetHost().Statics<RenderRegistry>().trails.Remove(this);
}

void TrailRenderer::OnEnable() {
    GetHost().Statics<RenderRegistry>().trails.Add(this);
    registered_ = true;
    lateFrame_ = GetHost().LateFrame.Subscribe([this] { Simulate(); });
}

void TrailRenderer::OnDisable() {
    GetHost().Statics<RenderRegistry>().trails.Remove(this);
    registered_ = false;
    lateFrame_.Reset();
}

void TrailRenderer::Clear() {
    points_.clear();
    wasEmitting_ = false;
}

void TrailRenderer::AddPosition(const Vector3& position) {
    // The first point has nothing to break from. Later ones break when emission had stopped since
    // the last point was laid.
    points_.push_back(
        {position, GetNode().Forward(), GetTime().NowPrecise(), points_.empty() ? false : !wasEmitting_});
    wasEmitting_ = true;
}

void TrailRenderer::RibbonPoints(std::vector<TrailPoint>& out) const {
    out.assign(points_.begin(), points_.end());
    if (!Emitting || !IsActiveAndEnabled()) return;
    const Vector3 p = GetNode().Position();
    // The limit is a squared distance, so a node within 0.1 mm of the last point adds no
    // zero-length segment.
    if (!out.empty() && (out.back().position - p).SqrMagnitude() < 1e-8f) return;
    out.push_back({p, GetNode().Forward(), GetTime().NowPrecise(), !wasEmitting_ && !out.empty()});
}

float TrailRenderer::AgeOf(double time) const {
    // Written as a negation so that NaN also lands here, and the division below has a positive
    // Time. With Time 5, a point laid 2 s ago has age 0.4.
    if (!(Time > 0)) return 1;
    return Mathf::Clamp01(static_cast<float>((GetTime().NowPrecise() - time) / Time));
}

float TrailRenderer::WidthAt(float age) const {
    if (WidthCurve.Length() > 0) return WidthCurve.Evaluate(age) * WidthMultiplier;
    return Mathf::Lerp(StartWidth, EndWidth, age);
}

host::Color TrailRenderer::ColorAt(float age) const {
    if (!ColorGradient.Empty()) return ColorGradient.Evaluate(age);
    return Lerp(StartColor, EndColor, age);
}

std::shared_ptr<Material> TrailRenderer::SharedMaterial() const {
    if (material_) return material_;
    return MaterialAsset.Empty() ? nullptr : MaterialAsset.Shared(GetHost());
}

host::Bounds TrailRenderer::Bounds() const {
    std::vector<TrailPoint> pts;
    RibbonPoints(pts);
    if (pts.empty()) return host::Bounds(GetNode().Position(), Vector3::Zero());
    host::Bounds b(pts.front().position, Vector3::Zero());
    for (const TrailPoint& p : pts)
        b.Encapsulate(p.position);
    float w = Mathf::Max(Mathf::Abs(WidthAt(0)), Mathf::Abs(WidthAt(1)));
    // A curve can bulge between its ends, so its keys count towards the widest width too.
    if (WidthCurve.Length() > 0)
        for (const Keyframe& k : WidthCurve.Keys())
            w = Mathf::Max(w, Mathf::Abs(k.value * WidthMultiplier));
    b.Expand(w);
    return b;
}

void TrailRenderer::Simulate() {
    const double now = GetTime().NowPrecise();
    while (!points_.empty() && now - points_.front().time >= Time)
        points_.pop_front();
    // The point before this one has expired, so there is no gap left to mark.
    if (!points_.empty()) points_.front().breakBefore = false;
    if (!Emitting) {
        // Stays false after emission resumes until a point is really laid, so that point carries
        // the break.
        wasEmitting_ = false;
        return;
    }
    const Vector3 p = GetNode().Position();
    if (points_.empty() ||
        (points_.back().position - p).SqrMagnitude() >= MinVertexDistance * MinVertexDistance)
        AddPosition(p);
}

}  // namespace host
