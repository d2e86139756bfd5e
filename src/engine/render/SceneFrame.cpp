/*
 * Builds the one FrameInfo that drawing works from. Collect turns cameras into views, has
 * CollectItems cull the mesh renderers against them, picks a sun and then gives each view its
 * nearest lights. The order matters: poses must begin with this frame's alpha before a world
 * matrix is read, and the views must exist before anything is culled. The FrameInfo is reused, so
 * the returned reference and its indices describe the frame only until the next Collect.
 */
#include "engine/render/SceneFrame.h"

#include <algorithm>
#include <cmath>

#include "host/core/Screen.h"
#include "host/math/TransformBounds.h"
#include "host/render/RenderRegistry.h"

namespace engine {

namespace {

// Normalized because a scaled node has matrix columns that are not unit length; column 2 is the
// one used as a light's direction.
host::Vector3 Axis(const host::Matrix4x4& m, int column) {
    return m.GetColumn(column).XYZ().Normalized();
}

// Ranks directional lights against each other and drops point and spot lights that would add
// nothing.
float Brightness(const host::Light& l) {
    return l.Intensity * l.Color.MaxColorComponent();
}

}  // namespace

void SceneCollector::CollectItems(const std::vector<host::MeshRenderer*>& renderers) {
    FrameInfo& f = frame_;
    f.items.reserve(renderers.size());
    for (host::MeshRenderer* r : renderers) {
        std::shared_ptr<host::Mesh> mesh = r->SharedMesh();
        // A renderer without triangles gets no item, so positions in items do not match positions
        // in the registry.
        if (!mesh || mesh->triangles.empty()) {
            r->MarkVisibility(false);
            continue;
        }
        RenderItem item;
        item.renderer = r;
        item.world = poses_.WorldMatrix(r->GetNode());
        item.bounds = host::TransformBounds(item.world, r->LocalBounds(mesh));
        item.layer = r->GetNode().Layer();
        item.mesh = std::move(mesh);
        bool seen = false;
        // The place the item will take once it is pushed below. It is pushed even when no view
        // sees it, which keeps this index right.
        const auto index = static_cast<std::uint32_t>(f.items.size());
        for (ViewInfo& v : f.views) {
            // Each layer is one bit of the mask: layer 3 is drawn only by cameras whose mask has
            // bit value 8.
            if ((v.camera->CullingMask & (1 << item.layer)) == 0) continue;
            if (!v.frustum.Intersects(item.bounds)) continue;
            v.visible.push_back(index);
            seen = true;
        }
        r->MarkVisibility(seen);
        f.items.push_back(std::move(item));
    }
}

const FrameInfo& SceneCollector::Collect(host::Host& host, int width, int height) {
    FrameInfo& f = frame_;
    f.width = width;
    f.height = height;
    f.alpha = host.GetTime().FixedInterpolation();
    poses_.Begin(f.alpha);
    auto& registry = host.Statics<host::RenderRegistry>();
    f.environment = host::RenderSettings::Current(host);
    f.quality = host.Statics<host::QualitySettings>().Current();

    // Views, in drawing order.
    f.views.clear();
    for (host::Camera* cam : host::Camera::AllCameras(host)) {
        ViewInfo v;
        v.camera = cam;
        const host::Rect r = cam->NormalizedRect();
        // Edges are rounded, not sizes, so cameras side by side meet without a gap or overlap. At
        // width 1281 two halves cover 0..641 and 641..1281, giving widths of 641 and 640.
        const int x0 = static_cast<int>(std::lround(host::Mathf::Clamp01(r.x) * static_cast<float>(width)));
        const int y0 = static_cast<int>(std::lround(host::Mathf::Clamp01(r.y) * static_cast<float>(height)));
        const int x1 =
            static_cast<int>(std::lround(host::Mathf::Clamp01(r.x + r.width) * static_cast<float>(width)));
        const int y1 =
            static_cast<int>(std::lround(host::Mathf::Clamp01(r.y + r.height) * static_cast<float>(height)));
        v.x = x0;
        v.y = y0;
        v.width = x1 - x0;
        v.height = y1 - y0;
        // A camera with no pixels gives no view, so it cannot mark a renderer as seen.
        if (v.width <= 0 || v.height <= 0) continue;
        const host::Matrix4x4& m = poses_.WorldMatrix(cam->GetNode());
        v.position = m.GetPosition();
        v.rotation = m.Rotation();
        v.view = host::Matrix4x4::View(v.position, v.rotation);
        v.projection = cam->ProjectionMatrix(cam->Aspect());
        v.viewProjection = v.projection * v.view;
        v.frustum = Frustum::FromMatrix(v.viewProjection);
        f.views.push_back(std::move(v));
    }

    // Renderers: drawn pose, world box, who sees them.
    f.items.clear();
    const auto& renderers = registry.renderers.Items();
    if (f.views.empty()) {
        // Nothing is drawn (a headless race has no camera): only what still reads as seen
        // changes. A renderer is marked seen only here, so after one such pass none is.
        if (anyMarkedVisible_)
            for (host::MeshRenderer* r : renderers)
                r->MarkVisibility(false);
        anyMarkedVisible_ = false;
    } else {
        anyMarkedVisible_ = true;
        CollectItems(renderers);
    }

    // The sun: the one the settings name, else the brightest directional light.
    f.hasSun = false;
    const host::Light* sun = nullptr;
    if (const host::RenderSettings* s = host::RenderSettings::Active(host))
        if (const host::Light* named = s->Sun.Get(); named && named->IsActiveAndEnabled()) sun = named;
    const auto& lights = registry.lights.Items();
    if (!sun)
        for (const host::Light* l : lights)
            if (l->Type == host::LightType::Directional && (!sun || Brightness(*l) > Brightness(*sun)))
                sun = l;
    if (sun) {
        const host::Matrix4x4& m = poses_.WorldMatrix(sun->GetNode());
        f.sun = {sun, m.GetPosition(), Axis(m, 2)};
        f.hasSun = true;
    }

    // Point and spot lights touching each view, nearest first.
    const int budget = std::clamp(f.quality.PixelLightCount, 0, MaxViewLights);
    for (ViewInfo& v : f.views) {
        struct Scored {
            LightItem item;
            float score;
        };
        std::vector<Scored> scored;
        for (const host::Light* l : lights) {
            if (l->Type == host::LightType::Directional || l->Range <= 0 || Brightness(*l) <= 0) continue;
            const host::Matrix4x4& m = poses_.WorldMatrix(l->GetNode());
            const host::Vector3 p = m.GetPosition();
            if (!v.frustum.IntersectsSphere(p, l->Range)) continue;
            // The score is the distance to the edge of the light's range, negative inside it. A
            // light 10 away with range 8 scores 2 and goes before one 5 away with range 1, which
            // scores 4.
            scored.push_back({{l, p, Axis(m, 2)}, host::Distance(p, v.position) - l->Range});
        }
        // Stable, so lights with equal scores keep their registry order and the budget cuts the
        // same ones while nothing moves.
        std::stable_sort(scored.begin(), scored.end(),
                         [](const Scored& a, const Scored& b) { return a.score < b.score; });
        if (static_cast<int>(scored.size()) > budget) scored.resize(static_cast<std::size_t>(budget));
        for (const Scored& s : scored)
            v.lights.push_back(s.item);
    }
    return f;
}

}  // namespace engine
