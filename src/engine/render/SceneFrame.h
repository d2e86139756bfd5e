#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Frustum.h"
#include "engine/render/PoseCache.h"
#include "host/core/Host.h"
#include "host/math/Bounds.h"
#include "host/math/Matrix4x4.h"
#include "host/mesh/Mesh.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "host/render/QualitySettings.h"
#include "host/render/RenderSettings.h"

namespace engine {

// The most point and spot lights shaded in one view.
inline constexpr int MaxViewLights = 16;

// A mesh renderer as it is drawn this frame.
struct RenderItem {
    host::MeshRenderer* renderer = nullptr;
    std::shared_ptr<host::Mesh> mesh;
    host::Matrix4x4 world;
    host::Bounds bounds;  // world
    int layer = 0;
};

// A light as it is drawn this frame (at its drawn pose).
struct LightItem {
    const host::Light* light = nullptr;
    host::Vector3 position;
    host::Vector3 direction;  // the node's forward axis
};

// One camera's view of the frame.
struct ViewInfo {
    host::Camera* camera = nullptr;
    host::Vector3 position;
    host::Quaternion rotation;
    host::Matrix4x4 view;
    host::Matrix4x4 projection;
    host::Matrix4x4 viewProjection;
    Frustum frustum;
    int x = 0, y = 0, width = 0, height = 0;  // viewport, pixels from the bottom-left
    std::vector<std::uint32_t> visible;       // indices into FrameInfo::items
    std::vector<LightItem> lights;            // nearest first, at most MaxViewLights
};

// What both renderers work from: built once per frame from the host's registry.
struct FrameInfo {
    int width = 0, height = 0;
    float alpha = 0;  // between the last two physics steps
    std::vector<RenderItem> items;
    std::vector<ViewInfo> views;  // in drawing order
    bool hasSun = false;
    LightItem sun;
    host::RenderEnvironment environment;
    host::QualityLevel quality;
};

// Gathers the frame: cameras in drawing order with their frusta, each mesh renderer's drawn pose
// and world box, the renderers each camera sees, the sun and the nearest point and spot lights.
// Collect also reports every renderer's visibility back to it (MeshRenderer::IsVisible).
class SceneCollector {
public:
    const FrameInfo& Collect(host::Host& host, int width, int height);
    const FrameInfo& Frame() const { return frame_; }
    PoseCache& Poses() { return poses_; }

private:
    // Each renderer's drawn pose and world box, and the views that see it.
    void CollectItems(const std::vector<host::MeshRenderer*>& renderers);

    FrameInfo frame_;
    PoseCache poses_;
    bool anyMarkedVisible_ = true;  // some renderer may still read as seen
};

}  // namespace engine
